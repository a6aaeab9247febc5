#pragma once
// The answer envelope a page call's promise settles with: {"ok":true,"json":<text>} or
// {"ok":false,"error":<text>}, as JSON text.
#include <functional>
#include <string>

#include "shell/page_call.h"

namespace pictavo::shell::protocol {

std::string resolved_envelope(std::string json_text);
std::string rejected_envelope(std::string error_text);

// The one reply of one page call: sends exactly one envelope, and a refusal when nothing
// answered before it is destroyed.
class EnvelopeAnswer final : public Answer {
 public:
  using Send = std::function<void(const std::string& envelope)>;
  explicit EnvelopeAnswer(Send send) : send_(std::move(send)) {}
  EnvelopeAnswer(const EnvelopeAnswer&) = delete;
  EnvelopeAnswer& operator=(const EnvelopeAnswer&) = delete;
  ~EnvelopeAnswer() override;

  void resolve_json(std::string json_text) override;
  void reject(std::string error_text) override;
  bool settled() const { return settled_; }

 private:
  void settle(const std::string& envelope);

  Send send_;
  bool settled_ = false;
};

}  // namespace pictavo::shell::protocol
