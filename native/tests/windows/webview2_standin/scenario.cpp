#include "scenario.h"

#include <sstream>

namespace pictavo::webview2_standin {
namespace {

// The next blank-separated word of `rest`, taken off it.
std::string take_word(std::string& rest) {
  std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string::npos) {
    rest.clear();
    return {};
  }
  std::size_t end = rest.find_first_of(" \t", start);
  std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
  rest = end == std::string::npos ? std::string() : rest.substr(end);
  return word;
}

std::string trimmed(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

std::optional<Step> read_call(std::string rest, Step step) {
  step.name = take_word(rest);
  if (step.name.empty()) return std::nullopt;
  if (auto args = trimmed(rest); !args.empty()) step.args = args;
  return step;
}

std::optional<Step> read_step(const std::string& action, std::string rest, int line) {
  Step step;
  step.line = line;
  if (action == "call") return read_call(rest, step);
  if (action == "call-from") {
    step.origin = take_word(rest);
    return step.origin->empty() ? std::nullopt : read_call(rest, step);
  }
  if (action == "call-with-key") {
    step.key = take_word(rest);
    return step.key->empty() ? std::nullopt : read_call(rest, step);
  }
  if (action == "navigate") step.kind = Step::Kind::navigate;
  else if (action == "new-window") step.kind = Step::Kind::new_window;
  else if (action == "file") step.kind = Step::Kind::file;
  else if (action == "file-from-reply") step.kind = Step::Kind::file_from_reply;
  else return std::nullopt;
  step.name = trimmed(rest);
  if (step.name.empty()) return std::nullopt;
  return step;
}

}  // namespace

Scenario read_scenario(const std::string& text) {
  Scenario scenario;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::string rest = trimmed(line);
    if (rest.empty() || rest.front() == '#') continue;
    const std::string action = take_word(rest);
    if (action == "page") {
      scenario.pages.push_back({trimmed(rest), {}});
      continue;
    }
    if (action == "quit") {
      scenario.quit_label = trimmed(rest);
      continue;
    }
    auto step = read_step(action, rest, number);
    if (!step || scenario.pages.empty()) {
      scenario.errors.push_back("line " + std::to_string(number) + ": " + trimmed(line));
      continue;
    }
    scenario.pages.back().steps.push_back(std::move(*step));
  }
  return scenario;
}

}  // namespace pictavo::webview2_standin
