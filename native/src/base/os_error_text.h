#pragma once
#include <string>
#include <string_view>

namespace pictavo {

// "<system message> (os error <code>)", the form every OS failure is shown in.
std::string os_error_text(std::string_view system_message, int code);

// The same for an errno value, with the C library's message for it.
std::string errno_text(int code);

// The same for one of the system's own error codes (errno values on Linux, GetLastError values
// on Windows), with the system's message for it. The backend folder supplies it.
std::string system_error_text(int code);

}  // namespace pictavo
