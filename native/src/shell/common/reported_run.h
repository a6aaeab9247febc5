#pragma once
// Work that runs where nobody waits for it (a worker, an event-loop task): what it throws is
// written to standard error and goes no further.
#include <functional>

namespace pictavo::shell::common {

// "Pictavo: " + `failed` + the exception's text, or "Pictavo: " + `failed_unknown` for one
// that is no std::exception.
void run_reported(const std::function<void()>& work, const char* failed, const char* failed_unknown);

}  // namespace pictavo::shell::common
