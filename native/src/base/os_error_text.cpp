#include "base/os_error_text.h"

#include <system_error>

namespace pictavo {

std::string os_error_text(std::string_view system_message, int code) {
  std::string text;
  text.reserve(system_message.size() + 24);
  text.append(system_message);
  text.append(" (os error ");
  text.append(std::to_string(code));
  text.push_back(')');
  return text;
}

std::string errno_text(int code) { return os_error_text(std::generic_category().message(code), code); }

}  // namespace pictavo
