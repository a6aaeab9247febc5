#include "shell/gtk/page_bridge.h"

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>

#include "base/glib/glib_owners.h"
#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/gtk_shell_window.h"
#include "shell/gtk/page_recovery.h"
#include "shell/gtk/page_resources.h"
#include "shell/gtk/shell_commands.h"
#include "shell/gtk/spare_placeholder.h"
#include "shell/gtk/webkit_owners.h"
#include "shell/protocol/envelope_answer.h"
#include "shell/protocol/page_call_router.h"
#include "shell/protocol/page_script.h"

namespace pictavo::shell::gtk {
namespace {

struct ViewContext {
  GtkShellApp* app;
  std::weak_ptr<GtkShellWindow> window;
};

// The page's pending promise: settled once with the envelope text.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

  void send(const std::string& envelope) {
    glib::GObjectPtr<JSCValue> value{jsc_value_new_string(context_.get(), envelope.c_str())};
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

 private:
  ScriptReplyPtr reply_;
  glib::GObjectPtr<JSCContext> context_;
};

// WebKit's message handler answers with a promise of the reply value.
protocol::PageScriptTransport page_transport() {
  std::string channel = nlohmann::json(std::string(kBridgeChannel)).dump();
  return {
      "(() => {\n"
      "    const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[" +
          channel +
          "];\n"
          "    return channel ? channel.postMessage.bind(channel) : null;\n"
          "  })()",
      std::string(kFileScheme) + "://localhost"};
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& view = *static_cast<ViewContext*>(data);
  ScriptReply script_reply(reply, jsc_value_get_context(message));
  protocol::EnvelopeAnswer answer([&script_reply](const std::string& envelope) { script_reply.send(envelope); });
  // Anything but a plain object reads as no call at all.
  glib::GText json{jsc_value_is_object(message) ? jsc_value_to_json(message, 0) : nullptr};
  std::string text = json ? json.get() : "";
  auto window = view.window.lock();
  std::optional<GtkShellCommandWindow> commands;
  if (window) commands.emplace(*window);
  protocol::route_page_call(text, view.app->builder(), view.app->config(), *view.app, commands ? &*commands : nullptr,
                            answer);
  return TRUE;
}

void on_test_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  glib::GText text{jsc_value_to_string(webkit_javascript_result_get_js_value(result))};
  std::fprintf(stdout, "E2E %s\n", text.get());
  std::fflush(stdout);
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
  UserScriptPtr script{
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, nullptr, nullptr)};
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace

WebKitWebView* create_page_view(GtkShellApp& app, WebKitWebView* related) {
  glib::GObjectPtr<WebKitUserContentManager> owned_manager{webkit_user_content_manager_new()};
  WebKitUserContentManager* manager = owned_manager.get();
  const auto& builder = app.builder();
  auto* context = new ViewContext{&app, {}};
  if (app.config().page_global_object) {
    add_script(manager, protocol::shell_page_script(builder.page_call_key, page_transport()),
               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeChannel, nullptr);
    g_signal_connect_data(
        manager, (std::string("script-message-with-reply-received::") + kBridgeChannel).c_str(), G_CALLBACK(on_call),
        context, [](gpointer data, GClosure*) { delete static_cast<ViewContext*>(data); }, GConnectFlags{});
  }
  if (builder.test_hooks.report_channel) {
    webkit_user_content_manager_register_script_message_handler(manager, kTestReportChannel);
    g_signal_connect(manager, (std::string("script-message-received::") + kTestReportChannel).c_str(),
                     G_CALLBACK(on_test_report), nullptr);
  }
  webkit_user_content_manager_add_filter(manager, app.request_filter());
  if (app.gl_in_software()) {
    // A backdrop blur behind the pages' nearly opaque panels took over a second of the first
    // frame in a software compositor; without a GPU the panels show the plain colour instead.
    UserStyleSheetPtr plain{webkit_user_style_sheet_new(
        "* { backdrop-filter: none !important; -webkit-backdrop-filter: none !important; }",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr)};
    webkit_user_content_manager_add_style_sheet(manager, plain.get());
  }
  if (!builder.test_hooks.page_script.empty()) {
    // A spare view's placeholder document is the shell's, not a page under test.
    std::string guarded = "if (location.href !== " + nlohmann::json(std::string(kSparePageUri)).dump() + ") {\n" +
                          builder.test_hooks.page_script + "\n}";
    add_script(manager, guarded, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }

  // A related view shares the running web process: no process start for a new window.
  // (It then takes the related view's web context, which is ours.)
  auto* view = WEBKIT_WEB_VIEW(
      related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, "related-view", related, nullptr)
              : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(), "user-content-manager", manager,
                             nullptr));
  if (!app.config().page_global_object) delete context;
  else g_object_set_data(G_OBJECT(view), "pictavo-view-context", context);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  watch_page_failures(view, builder.test_hooks.load_deadline_seconds);
  return view;
}

void attach_page_view(WebKitWebView* view, const std::shared_ptr<GtkShellWindow>& window, const WindowSpec& spec) {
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
  load_watched_page(view, uri.c_str());
}

}  // namespace pictavo::shell::gtk
