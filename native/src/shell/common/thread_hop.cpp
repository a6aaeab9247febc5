/*
 * Builds the text used when the loop thread gives no answer within the bound, for both the
 * returned error and the standard-error line.
 */
#include "shell/common/thread_hop.h"

#include <cstdio>

namespace pictavo::shell::common {
namespace {

std::string bound_text(std::chrono::milliseconds bound) {
  auto count = bound.count();
  // Whole seconds are written in seconds: 10000 gives "10 s", 1500 gives "1500 ms" and 0 gives "0
  // s".
  return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

}  // namespace

std::string unanswered_call_text(std::chrono::milliseconds bound) {
  return "The main thread did not answer within " + bound_text(bound);
}

void report_unanswered_call(std::chrono::milliseconds bound) {
  std::fprintf(stderr, "Pictavo: the main thread did not answer a call within %s; the call was given up\n",
               bound_text(bound).c_str());
}

}  // namespace pictavo::shell::common
