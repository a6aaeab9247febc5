/*
 * Runs work and writes whatever it throws to standard error, so nothing escapes to the caller.
 */
#include "shell/common/reported_run.h"

#include <cstdio>
#include <exception>

namespace pictavo::shell::common {

void run_reported(const std::function<void()>& work, const char* failed, const char* failed_unknown) {
  try {
    work();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Pictavo: %s%s\n", failed, error.what());
  } catch (...) {
    std::fprintf(stderr, "Pictavo: %s\n", failed_unknown);
  }
}

}  // namespace pictavo::shell::common
