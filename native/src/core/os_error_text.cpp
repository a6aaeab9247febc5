/*
 * Appends the code to a system message: "denied" with code 5 gives "denied (os error 5)".
 */
#include "core/os_error_text.h"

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

}  // namespace pictavo
