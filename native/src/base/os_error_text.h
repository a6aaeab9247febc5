#pragma once
#include <string>
#include <string_view>

namespace pictavo {

// "<system message> (os error <code>)", the form every OS failure is shown in.
std::string os_error_text(std::string_view system_message, int code);

// The same for an errno value, with the C library's message for it.
std::string errno_text(int code);

}  // namespace pictavo
