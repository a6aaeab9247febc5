#pragma once
// The system's own message for a GetLastError code, in UTF-8, without the line break it ends in;
// empty when the system has none. Each error text of the Windows backends is made from it.
#include <string>

namespace pictavo::windows {

std::string system_message(unsigned long code);

}  // namespace pictavo::windows
