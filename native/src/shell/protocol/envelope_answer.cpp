#include "shell/protocol/envelope_answer.h"

#include <nlohmann/json.hpp>

namespace pictavo::shell::protocol {
namespace {

// Texts that are not valid UTF-8 still reach the page, with replacement characters.
std::string dump(const nlohmann::json& envelope) {
  return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string resolved_envelope(std::string json_text) {
  return dump(nlohmann::json{{"ok", true}, {"json", std::move(json_text)}});
}

std::string rejected_envelope(std::string error_text) {
  return dump(nlohmann::json{{"ok", false}, {"error", std::move(error_text)}});
}

EnvelopeAnswer::~EnvelopeAnswer() {
  if (!settled_) reject("The call got no answer");
}

void EnvelopeAnswer::resolve_json(std::string json_text) {
  if (!settled_) settle(resolved_envelope(std::move(json_text)));
}

void EnvelopeAnswer::reject(std::string error_text) {
  if (!settled_) settle(rejected_envelope(std::move(error_text)));
}

void EnvelopeAnswer::settle(const std::string& envelope) {
  settled_ = true;
  send_(envelope);
}

}  // namespace pictavo::shell::protocol
