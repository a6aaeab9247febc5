#include "os/start_failure_notice.h"

namespace pictavo::os {

// Nothing more: a desktop start keeps standard error in the session's log.
void show_start_failure(const std::string&) {}

}  // namespace pictavo::os
