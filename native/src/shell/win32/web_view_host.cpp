#include "shell/win32/web_view_host.h"

#include <shlwapi.h>

#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/windows/wide_text.h"
#include "shell/protocol/page_script.h"
#include "shell/win32/co_task_text.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/page_bridge.h"
#include "shell/win32/page_origins.h"
#include "shell/win32/page_resources.h"
#include "shell/win32/shell_commands.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_shell_app.h"
#include "shell/win32/win32_shell_window.h"

namespace pictavo::shell::win32 {
namespace {

using ControllerCallback = ComCallback<webview2::ControllerCompletedHandler, HRESULT, webview2::Controller*>;
using ScriptCallback = ComCallback<webview2::ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using AddScriptCallback = ComCallback<webview2::AddScriptCompletedHandler, HRESULT, LPCWSTR>;
using MessageCallback =
    ComCallback<webview2::WebMessageReceivedHandler, webview2::WebView*, webview2::WebMessageReceivedEventArgs*>;
using ResourceCallback =
    ComCallback<webview2::WebResourceRequestedHandler, webview2::WebView*, webview2::WebResourceRequestedEventArgs*>;
using NavigationCallback =
    ComCallback<webview2::NavigationStartingHandler, webview2::WebView*, webview2::NavigationStartingEventArgs*>;
using NewWindowCallback =
    ComCallback<webview2::NewWindowRequestedHandler, webview2::WebView*, webview2::NewWindowRequestedEventArgs*>;

std::string hresult_text(HRESULT result) { return win32_error_text(static_cast<DWORD>(result)); }

// Not waited for: nothing reads a script's result.
void execute(webview2::WebView* view, const std::string& script) {
  view->ExecuteScript(windows::wide_from_utf8(script).c_str(), ScriptCallback::make(nullptr).get());
}

// The shell's page script, then the end-to-end hook's own once the document has been parsed.
std::string document_script(const ShellBuilder& builder, const AppConfig& config) {
  std::string script;
  if (config.page_global_object) script = protocol::shell_page_script(builder.page_call_key, web_message_transport());
  if (builder.test_hooks.report_channel) {
    script += "\nwindow.__pictavoReport = (text) => window.chrome.webview.postMessage({ report: String(text) });\n";
  }
  if (!builder.test_hooks.page_script.empty()) {
    script += "\ndocument.addEventListener('DOMContentLoaded', () => {\n" + builder.test_hooks.page_script + "\n});\n";
  }
  return script;
}

}  // namespace

WebViewHost::WebViewHost(Win32ShellApp& app, std::weak_ptr<Win32ShellWindow> window, const WindowSpec& spec)
    : app_(app), window_(std::move(window)), spec_(spec) {}

std::shared_ptr<WebViewHost> WebViewHost::start(Win32ShellApp& app, const std::shared_ptr<Win32ShellWindow>& window,
                                                const WindowSpec& spec) {
  std::shared_ptr<WebViewHost> host(new WebViewHost(app, window, spec));
  std::weak_ptr<WebViewHost> weak = host;
  const std::string label = spec.label;
  auto done = ControllerCallback::make([weak, label](HRESULT error, webview2::Controller* controller) {
    auto self = weak.lock();
    if (FAILED(error) || !controller) {
      std::fprintf(stderr, "Pictavo: the web view of the window \"%s\" cannot be created: %s\n", label.c_str(),
                   hresult_text(error).c_str());
      if (self) {
        if (auto owner = self->window_.lock()) owner->destroy_now();
      }
      return S_OK;
    }
    if (!self || self->closed_) {
      controller->Close();
      return S_OK;
    }
    self->adopt(controller);
    return S_OK;
  });
  HRESULT started = app.environment()->CreateCoreWebView2Controller(window->handle(), done.get());
  if (FAILED(started)) {
    std::fprintf(stderr, "Pictavo: the web view of the window \"%s\" cannot be created: %s\n", label.c_str(),
                 hresult_text(started).c_str());
  }
  return host;
}

void WebViewHost::adopt(webview2::Controller* controller) {
  controller_ = ComPtr<webview2::Controller>(controller);
  if (FAILED(controller_->get_CoreWebView2(view_.put())) || !view_) {
    std::fprintf(stderr, "Pictavo: the web view of the window \"%s\" has no page view\n", spec_.label.c_str());
    return;
  }
  if (auto second = controller_.query<webview2::Controller2>()) {
    // Until the page paints, the view shows the page's own colour, or what lies behind it.
    if (spec_.transparent) second->put_DefaultBackgroundColor({0, 0, 0, 0});
    else if (spec_.background) {
      second->put_DefaultBackgroundColor({255, spec_.background->red, spec_.background->green, spec_.background->blue});
    }
  }
  set_up_view();
  controller_->put_Bounds(bounds_);  // the window's, kept while the controller was on its way
  controller_->put_IsVisible(TRUE);
}

void WebViewHost::set_up_view() {
  ComPtr<webview2::Settings> settings;
  if (SUCCEEDED(view_->get_Settings(settings.put())) && settings) {
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
  }
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};

  view_->add_WebMessageReceived(
      MessageCallback::make([weak](webview2::WebView*, webview2::WebMessageReceivedEventArgs* args) {
        auto self = weak.lock();
        if (!self || !args) return S_OK;
        CoTaskText source, message;
        if (FAILED(args->get_Source(source.put())) || FAILED(args->get_WebMessageAsJson(message.put()))) return S_OK;
        self->on_message(windows::utf8_from_wide(source.view()), windows::utf8_from_wide(message.view()));
        return S_OK;
      }).get(),
      &token);

  for (const char* origin : {kPageOrigin, kFileOrigin}) {
    view_->AddWebResourceRequestedFilter(windows::wide_from_utf8(std::string(origin) + "/*").c_str(),
                                         webview2::kWebResourceContextAll);
  }
  view_->add_WebResourceRequested(
      ResourceCallback::make([weak](webview2::WebView*, webview2::WebResourceRequestedEventArgs* args) {
        if (auto self = weak.lock(); self && args) self->on_resource(args);
        return S_OK;
      }).get(),
      &token);

  // The view stays on our pages: other addresses and new windows are refused.
  view_->add_NavigationStarting(
      NavigationCallback::make([](webview2::WebView*, webview2::NavigationStartingEventArgs* args) {
        CoTaskText uri;
        if (args && (FAILED(args->get_Uri(uri.put())) || !is_page_address(windows::utf8_from_wide(uri.view())))) {
          args->put_Cancel(TRUE);
        }
        return S_OK;
      }).get(),
      &token);
  view_->add_NewWindowRequested(
      NewWindowCallback::make([](webview2::WebView*, webview2::NewWindowRequestedEventArgs* args) {
        if (args) args->put_Handled(TRUE);
        return S_OK;
      }).get(),
      &token);

  const std::string script = document_script(app_.builder(), app_.config());
  if (script.empty()) return navigate();
  // The page is opened once its script is in place, so that its first document has it.
  HRESULT added = view_->AddScriptToExecuteOnDocumentCreated(
      windows::wide_from_utf8(script).c_str(),
      AddScriptCallback::make([weak](HRESULT error, LPCWSTR) {
        auto self = weak.lock();
        if (!self) return S_OK;
        if (FAILED(error)) {
          std::fprintf(stderr, "Pictavo: the page script cannot be added: %s\n", hresult_text(error).c_str());
        }
        self->navigate();
        return S_OK;
      }).get());
  if (FAILED(added)) navigate();
}

void WebViewHost::navigate() {
  if (navigated_ || closed_ || !view_) return;
  navigated_ = true;
  view_->Navigate(windows::wide_from_utf8(page_address(spec_.page)).c_str());
  for (const auto& script : waiting_scripts_) execute(view_.get(), script);
  waiting_scripts_.clear();
}

void WebViewHost::on_message(const std::string& source, const std::string& message_json) {
  // Answered from the loop once this event has returned: a command may open a dialog, which
  // must not run inside the view's own callback.
  app_.ui().post([weak = weak_from_this(), source, message_json] {
    auto self = weak.lock();
    if (!self || self->closed_) return;
    auto window = self->window_.lock();
    std::optional<Win32ShellCommandWindow> commands;
    if (window && !window->gone()) commands.emplace(*window);
    deliver_page_message(source, message_json, self->app_.builder(), self->app_.config(), self->app_,
                         commands ? &*commands : nullptr, [weak](const std::string& reply) {
                           auto host = weak.lock();
                           if (host && host->view_ && !host->closed_) {
                             host->view_->PostWebMessageAsJson(windows::wide_from_utf8(reply).c_str());
                           }
                         });
  });
}

void WebViewHost::on_resource(webview2::WebResourceRequestedEventArgs* args) {
  ComPtr<webview2::WebResourceRequest> request;
  CoTaskText uri;
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put()))) return;
  auto answer = answer_resource(windows::utf8_from_wide(uri.view()), app_.config().pages, app_.app_cache_folder());
  if (!answer) return;
  const auto& body = answer->response.body;
  ComPtr<IStream> stream = ComPtr<IStream>::adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
  if (!stream) return;
  ComPtr<webview2::WebResourceResponse> response;
  const std::wstring headers = header_lines(answer->response, answer->cross_origin);
  if (SUCCEEDED(app_.environment()->CreateWebResourceResponse(stream.get(), answer->response.status,
                                                              reason_phrase(answer->response.status), headers.c_str(),
                                                              response.put()))) {
    args->put_Response(response.get());
  }
}

void WebViewHost::set_bounds(RECT bounds) {
  bounds_ = bounds;
  if (controller_) controller_->put_Bounds(bounds);
}

void WebViewHost::parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebViewHost::take_focus() {
  if (controller_) controller_->MoveFocus(webview2::kMoveFocusProgrammatic);
}

void WebViewHost::run_script(const std::string& script) {
  if (closed_) return;
  if (!navigated_) {
    waiting_scripts_.push_back(script);
    return;
  }
  execute(view_.get(), script);
}

void WebViewHost::close() {
  if (closed_) return;
  closed_ = true;
  if (controller_) controller_->Close();
  view_.reset();
  controller_.reset();
}

}  // namespace pictavo::shell::win32
