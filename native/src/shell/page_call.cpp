#include "shell/page_call.h"

namespace pictavo::shell {

std::string command_not_found_text(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

}  // namespace pictavo::shell
