#include "shell/linux/page_bridge.h"

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <optional>

#include "shell/linux/linux_app.h"
#include "shell/linux/linux_window.h"
#include "shell/linux/page_script.h"
#include "shell/linux/shell_commands.h"
#include "shell/page_call.h"

namespace pictavo::shell::gtk {
namespace {

constexpr const char* kRefused = "The call was refused";

struct ViewContext {
  LinuxApp* app;
  std::weak_ptr<LinuxWindow> window;
};

// The one reply of one page call: resolves or rejects the page's promise exactly once, and
// rejects it when nothing answered.
class BridgeAnswer : public Answer {
 public:
  BridgeAnswer(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  BridgeAnswer(const BridgeAnswer&) = delete;
  BridgeAnswer& operator=(const BridgeAnswer&) = delete;
  ~BridgeAnswer() override {
    if (!settled_) reject("The call got no answer");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

  void resolve_json(std::string json_text) override { send(nlohmann::json{{"ok", true}, {"json", std::move(json_text)}}); }
  void reject(std::string error_text) override { send(nlohmann::json{{"ok", false}, {"error", std::move(error_text)}}); }
  bool settled() const { return settled_; }

 private:
  void send(const nlohmann::json& envelope) {
    if (settled_) return;
    settled_ = true;
    std::string text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool settled_ = false;
};

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (value && jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  if (value) g_object_unref(value);
  return text;
}

// Compares without an early exit, so that timing tells nothing about the key.
bool same_key(const std::string& given, const std::string& expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

void handle_call(ViewContext& view, JSCValue* message, BridgeAnswer& answer) {
  LinuxApp& app = *view.app;
  if (!jsc_value_is_object(message)) return answer.reject(kRefused);
  auto key = string_property(message, "key");
  if (!key || !same_key(*key, app.builder().page_call_key)) return answer.reject(kRefused);
  auto kind = string_property(message, "kind");
  auto name = string_property(message, "name");
  auto args = string_property(message, "args");
  if (!kind || !name) return answer.reject(kRefused);
  auto window = view.window.lock();
  if (!window) return answer.reject("The window has been closed");

  if (*kind == "shell") {
    auto result = run_shell_command(app, *window, *name);
    if (result) answer.resolve_json(std::move(result).value());
    else answer.reject(result.error());
    return;
  }
  if (*kind != "command") return answer.reject(kRefused);
  const auto& handler = app.builder().command_handler;
  bool handled = false;
  if (handler) {
    PageCall call{*name, args.value_or("{}"), app, answer};
    try {
      handled = handler(call);
    } catch (const std::exception& error) {
      answer.reject("The command " + *name + " failed: " + error.what());
    } catch (...) {
      answer.reject("The command " + *name + " failed");
    }
  }
  if (!handled) answer.reject(command_not_found_text(*name));
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  BridgeAnswer answer(reply, jsc_value_get_context(message));
  handle_call(*static_cast<ViewContext*>(data), message, answer);
  return TRUE;
}

void on_test_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::fprintf(stdout, "E2E %s\n", text);
  std::fflush(stdout);
  g_free(text);
}

bool allowed_navigation(const char* uri) {
  if (!uri) return false;
  std::string_view text(uri);
  std::string_view origin = "pictavo://localhost";
  return text == origin || text.rfind(std::string(origin) + "/", 0) == 0;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (!allowed_navigation(webkit_uri_request_get_uri(request))) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

void add_script(WebKitUserContentManager* manager, const std::string& source, WebKitUserScriptInjectionTime when) {
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

WebKitWebView* create_page_view(LinuxApp& app, WebKitWebView* related) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  const auto& builder = app.builder();
  auto* context = new ViewContext{&app, {}};
  if (app.config().page_global_object) {
    add_script(manager, shell_page_script(builder.page_call_key), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeChannel, nullptr);
    g_signal_connect_data(manager, (std::string("script-message-with-reply-received::") + kBridgeChannel).c_str(),
                          G_CALLBACK(on_call), context,
                          [](gpointer data, GClosure*) { delete static_cast<ViewContext*>(data); }, GConnectFlags{});
  }
  if (builder.test_hooks.report_channel) {
    webkit_user_content_manager_register_script_message_handler(manager, kTestReportChannel);
    g_signal_connect(manager, (std::string("script-message-received::") + kTestReportChannel).c_str(),
                     G_CALLBACK(on_test_report), nullptr);
  }
  webkit_user_content_manager_add_filter(manager, app.request_filter());
  if (!builder.test_hooks.page_script.empty()) {
    // A spare view's placeholder document is the shell's, not a page under test.
    std::string guarded = "if (location.href !== " + nlohmann::json(std::string(kSparePageUri)).dump() + ") {\n" +
                          builder.test_hooks.page_script + "\n}";
    add_script(manager, guarded, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }

  // A related view shares the running web process: no process start for a new window.
  // (It then takes the related view's web context, which is ours.)
  auto* view = WEBKIT_WEB_VIEW(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                                      "related-view", related, nullptr)
                                       : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(),
                                                      "user-content-manager", manager, nullptr));
  g_object_unref(manager);
  if (!app.config().page_global_object) delete context;
  else g_object_set_data(G_OBJECT(view), "pictavo-view-context", context);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  return view;
}

void attach_page_view(WebKitWebView* view, const std::shared_ptr<LinuxWindow>& window, const WindowSpec& spec) {
  if (auto* context = static_cast<ViewContext*>(g_object_get_data(G_OBJECT(view), "pictavo-view-context"))) {
    context->window = window;
  }
  if (spec.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
}

void load_page(WebKitWebView* view, const std::string& page) {
  std::string uri = "pictavo://localhost/" + (page.rfind('/', 0) == 0 ? page.substr(1) : page);
  webkit_web_view_load_uri(view, uri.c_str());
}

}  // namespace pictavo::shell::gtk
