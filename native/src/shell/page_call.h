#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace pictavo::shell {

class App;

// The one answer a page call gets: JSON text to resolve with, or an error text to refuse with.
class Answer {
 public:
  virtual ~Answer() = default;
  virtual void resolve_json(std::string json_text) = 0;
  virtual void reject(std::string error_text) = 0;
};

// A page call as the shell hands it to the command handler, on the main thread.
struct PageCall {
  std::string command;
  std::string args_json;  // the page's argument object as JSON text; "{}" when none was given
  App& app;
  Answer& answer;
};

// Returns whether it answered the call; when false the shell refuses it as not found.
using CommandHandler = std::function<bool(PageCall&)>;

// The shell's own refusal for a command outside the table.
std::string command_not_found_text(std::string_view command);

}  // namespace pictavo::shell
