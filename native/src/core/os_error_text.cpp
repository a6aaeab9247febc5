#include "core/os_error_text.h"

namespace pictavo {

std::string os_error_text(std::string_view system_message, int code) {
  return std::string(system_message) + " (os error " + std::to_string(code) + ")";
}

}  // namespace pictavo
