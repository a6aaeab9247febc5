#pragma once
// The start-up failure told where the user sees it: the caller has written it to standard
// error; where that reaches no one (a program started from the desktop has no console), the
// system shows the same text as well.
#include <string>

namespace pictavo::os {

void show_start_failure(const std::string& text);

}  // namespace pictavo::os
