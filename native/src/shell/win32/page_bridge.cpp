#include "shell/win32/page_bridge.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "shell/protocol/envelope_answer.h"
#include "shell/protocol/page_call_router.h"
#include "shell/win32/page_origins.h"

namespace pictavo::shell::win32 {

void deliver_page_message(const std::string& source, const std::string& message_json, const ShellBuilder& builder,
                          const AppConfig& config, App& app, protocol::ShellCommandWindow* window,
                          const std::function<void(const std::string& reply_json)>& post_reply) {
  auto message = nlohmann::json::parse(message_json, nullptr, false);
  if (!message.is_object()) return;
  if (builder.test_hooks.report_channel && message.contains("report") && message["report"].is_string()) {
    std::fprintf(stdout, "E2E %s\n", message["report"].get<std::string>().c_str());
    std::fflush(stdout);
    return;
  }
  // Without a call number there is nobody to answer.
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) return;
  const long long call = id->get<long long>();
  protocol::EnvelopeAnswer answer([&](const std::string& envelope) { post_reply(reply_message(call, envelope)); });
  // Only our own pages reach the shell, whatever key a document may have learnt.
  if (!is_page_address(source)) return answer.reject(protocol::kCallRefused);
  protocol::route_page_call(message_json, builder, config, app, window, answer);
}

}  // namespace pictavo::shell::win32
