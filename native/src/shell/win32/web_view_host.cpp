#include "shell/win32/web_view_host.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/windows/co_task_text.h"
#include "base/windows/wide_text.h"
#include "shell/protocol/app_start.h"
#include "shell/protocol/page_script.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/page_bridge.h"
#include "shell/win32/page_origins.h"
#include "shell/win32/page_resources.h"
#include "shell/win32/shell_commands.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_shell_app.h"
#include "shell/win32/win32_shell_window.h"

namespace pictavo::shell::win32 {
using pictavo::windows::ComPtr;
using pictavo::windows::CoTaskText;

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
using NavigationCompletedCallback =
    ComCallback<webview2::NavigationCompletedHandler, webview2::WebView*, webview2::NavigationCompletedEventArgs*>;
using ProcessFailedCallback =
    ComCallback<webview2::ProcessFailedHandler, webview2::WebView*, webview2::ProcessFailedEventArgs*>;

// A page that takes its process down every time is not loaded for ever.
constexpr int kMaxRecoveries = 3;

std::string hresult_text(HRESULT result) { return win32_error_text(static_cast<DWORD>(result)); }

Status checked(HRESULT result, const std::string& what) {
  if (FAILED(result)) return make_error(what + ": " + hresult_text(result));
  return {};
}

// Not waited for: nothing reads a script's result.
void execute(webview2::WebView* view, const std::string& script) {
  HRESULT started = view->ExecuteScript(windows::wide_from_utf8(script).c_str(), ScriptCallback::make(nullptr).get());
  if (FAILED(started))
    std::fprintf(stderr, "Pictavo: a page script cannot be run: %s\n", hresult_text(started).c_str());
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

// Tells a page that it lies over its window's backdrop, which it may leave clear.
constexpr const char* kBackdropMark =
    "(() => {\n"
    "  const mark = () => document.documentElement.setAttribute('data-backdrop', '');\n"
    "  if (document.documentElement) mark();\n"
    "  else document.addEventListener('readystatechange', mark, {once: true});\n"
    "})();";

// A script asked for before the first navigation, given to every document the view makes but
// run in the first of our pages only: a reload it asks for must not repeat for ever. The mark
// lives in the view's session storage, which outlasts the page's own reloads.
std::string once_script(const std::string& script, int number) {
  const std::string key = nlohmann::json("pictavo-once-" + std::to_string(number)).dump();
  const std::string origin = nlohmann::json(kPageOrigin).dump();
  const std::string body = nlohmann::json(script).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "(() => {\n"
         "  if (window !== window.top || location.origin !== " +
         origin +
         ") return;\n"
         "  try {\n"
         "    if (sessionStorage.getItem(" +
         key +
         ")) return;\n"
         "    sessionStorage.setItem(" +
         key +
         ", '1');\n"
         "  } catch (error) {\n"
         "    return;\n"
         "  }\n"
         "  (0, eval)(" +
         body +
         ");\n"
         "})();";
}

const char* failure_text(int kind) {
  switch (kind) {
    case webview2::kBrowserProcessExited: return "lost its browser process; making its view again";
    case webview2::kRenderProcessExited: return "lost its web process; loading the page again";
    case webview2::kRenderProcessUnresponsive:
      return "has a web process that stopped answering; loading the page again";
    default: return nullptr;
  }
}

}  // namespace

WebViewHost::WebViewHost(Win32ShellApp& app, std::weak_ptr<Win32ShellWindow> window, const WindowSpec& spec)
    : app_(app),
      window_(std::move(window)),
      spec_(spec),
      over_backdrop_(spec.backdrop != nullptr),
      holding_input_(over_backdrop_) {
  spec_.backdrop.reset();  // the window paints its own copy: the frozen frame is not kept here
}

Result<std::shared_ptr<WebViewHost>> WebViewHost::start(Win32ShellApp& app,
                                                        const std::shared_ptr<Win32ShellWindow>& window,
                                                        const WindowSpec& spec) {
  std::shared_ptr<WebViewHost> host(new WebViewHost(app, window, spec));
  if (Status started = host->create_controller(); !started) return std::move(started).take_error();
  return host;
}

Status WebViewHost::create_controller() {
  auto owner = window_.lock();
  if (!owner || owner->gone()) return make_error("The window has been closed");
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  auto done = ControllerCallback::make([weak](HRESULT error, webview2::Controller* controller) {
    auto self = weak.lock();
    if (!self || self->closed_) {
      if (controller) controller->Close();
      return S_OK;
    }
    if (FAILED(error) || !controller) {
      self->fail("the web view cannot be created: " + hresult_text(FAILED(error) ? error : E_POINTER));
      return S_OK;
    }
    self->adopt(controller);
    return S_OK;
  });
  return checked(app_.environment()->CreateCoreWebView2Controller(owner->handle(), done.get()),
                 "The web view cannot be created");
}

void WebViewHost::adopt(webview2::Controller* controller) {
  controller_ = ComPtr<webview2::Controller>(controller);
  if (FAILED(controller_->get_CoreWebView2(view_.put())) || !view_) return fail("the web view has no page view");
  if (auto second = controller_.query<webview2::Controller2>()) {
    // Until the page paints, the view shows the page's own colour, or what lies behind it.
    if (spec_.transparent || over_backdrop_) second->put_DefaultBackgroundColor({0, 0, 0, 0});
    else if (spec_.background) {
      second->put_DefaultBackgroundColor({255, spec_.background->red, spec_.background->green, spec_.background->blue});
    }
  }
  // The window's, kept while the controller was on its way.
  Status placed = checked(controller_->put_Bounds(bounds_), "its bounds cannot be set");
  if (placed) placed = checked(controller_->put_IsVisible(view_shown() ? TRUE : FALSE), "it cannot be shown");
  if (placed) placed = set_up_view();
  if (!placed) fail(placed.error());
}

Status WebViewHost::set_up_view() {
  ComPtr<webview2::Settings> settings;
  if (SUCCEEDED(view_->get_Settings(settings.put())) && settings) {
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
  }
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};

  Status status =
      checked(view_->add_WebMessageReceived(
                  MessageCallback::make([weak](webview2::WebView*, webview2::WebMessageReceivedEventArgs* args) {
                    auto self = weak.lock();
                    if (!self || !args) return S_OK;
                    CoTaskText source, message;
                    if (FAILED(args->get_Source(source.put())) || FAILED(args->get_WebMessageAsJson(message.put()))) {
                      return S_OK;
                    }
                    self->on_message(windows::utf8_from_wide(source.view()), windows::utf8_from_wide(message.view()));
                    return S_OK;
                  }).get(),
                  &token),
              "its page messages cannot be received");

  for (const char* origin : {kPageOrigin, kFileOrigin}) {
    if (!status) break;
    status = checked(view_->AddWebResourceRequestedFilter(windows::wide_from_utf8(std::string(origin) + "/*").c_str(),
                                                          webview2::kWebResourceContextAll),
                     std::string("the requests for ") + origin + " cannot be served");
  }
  if (status) {
    status =
        checked(view_->add_WebResourceRequested(
                    ResourceCallback::make([weak](webview2::WebView*, webview2::WebResourceRequestedEventArgs* args) {
                      if (auto self = weak.lock(); self && args) self->on_resource(args);
                      return S_OK;
                    }).get(),
                    &token),
                "its pages cannot be served");
  }
  // The view stays on our pages: other addresses and new windows are refused.
  if (status) {
    status = checked(
        view_->add_NavigationStarting(
            NavigationCallback::make([](webview2::WebView*, webview2::NavigationStartingEventArgs* args) {
              CoTaskText uri;
              if (args && (FAILED(args->get_Uri(uri.put())) || !is_page_address(windows::utf8_from_wide(uri.view())))) {
                args->put_Cancel(TRUE);
              }
              return S_OK;
            }).get(),
            &token),
        "its navigations cannot be watched");
  }
  if (status) {
    status = checked(view_->add_NewWindowRequested(
                         NewWindowCallback::make([](webview2::WebView*, webview2::NewWindowRequestedEventArgs* args) {
                           if (args) args->put_Handled(TRUE);
                           return S_OK;
                         }).get(),
                         &token),
                     "its new windows cannot be refused");
  }
  if (status) {
    status = checked(
        view_->add_NavigationCompleted(
            NavigationCompletedCallback::make([weak](webview2::WebView*, webview2::NavigationCompletedEventArgs*) {
              if (auto self = weak.lock()) self->page_loaded();
              return S_OK;
            }).get(),
            &token),
        "its page loads cannot be watched");
  }
  if (status) {
    status =
        checked(view_->add_ProcessFailed(
                    ProcessFailedCallback::make([weak](webview2::WebView*, webview2::ProcessFailedEventArgs* args) {
                      int kind = -1;
                      if (auto self = weak.lock(); self && args && SUCCEEDED(args->get_ProcessFailedKind(&kind))) {
                        self->on_process_failed(kind);
                      }
                      return S_OK;
                    }).get(),
                    &token),
                "its process failures cannot be watched");
  }
  if (!status) return status;

  // The page is opened once every script of its first document is in place.
  scripts_pending_ = 1;  // held until all are asked for, so that no early answer opens the page
  if (const std::string script = document_script(app_.builder(), app_.config()); !script.empty()) {
    status = add_first_document_script(script);
  }
  if (status && over_backdrop_) status = add_first_document_script(kBackdropMark);
  for (const auto& script : waiting_scripts_) {
    if (!status) break;
    status = add_first_document_script(once_script(script, ++once_scripts_));
  }
  waiting_scripts_.clear();
  if (!status) return status;
  first_document_script_added(S_OK);
  return {};
}

Status WebViewHost::add_first_document_script(const std::string& script) {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  ++scripts_pending_;
  HRESULT added = view_->AddScriptToExecuteOnDocumentCreated(windows::wide_from_utf8(script).c_str(),
                                                             AddScriptCallback::make([weak](HRESULT error, LPCWSTR) {
                                                               if (auto self = weak.lock())
                                                                 self->first_document_script_added(error);
                                                               return S_OK;
                                                             }).get());
  if (FAILED(added)) {
    --scripts_pending_;
    return checked(added, "a script of its page cannot be added");
  }
  return {};
}

void WebViewHost::first_document_script_added(HRESULT error) {
  if (closed_ || failed_ || navigated_) return;
  if (FAILED(error)) return fail("a script of its page cannot be added: " + hresult_text(error));
  if (--scripts_pending_ == 0) navigate();
}

void WebViewHost::navigate() {
  if (navigated_ || closed_ || failed_ || !view_) return;
  navigated_ = true;
  if (Status opened = checked(view_->Navigate(windows::wide_from_utf8(page_address(spec_.page)).c_str()),
                              "its page cannot be opened");
      !opened) {
    fail(opened.error());
  }
}

// The first load has ended, loaded or not: the view shows and takes the input from here on, and
// what the window kept meanwhile goes to the page.
void WebViewHost::page_loaded() {
  if (!holding_input_ || !navigated_ || closed_) return;
  holding_input_ = false;
  if (controller_ && visible_) {
    if (HRESULT shown = controller_->put_IsVisible(TRUE); FAILED(shown)) {
      std::fprintf(stderr, "Pictavo: the web view of the window \"%s\" cannot be shown: %s\n", spec_.label.c_str(),
                   hresult_text(shown).c_str());
    }
  }
  hand_over_input();
  auto owner = window_.lock();
  if (controller_ && owner && !owner->gone() && GetFocus() == owner->handle()) {
    controller_->MoveFocus(webview2::kMoveFocusProgrammatic);
  }
}

bool WebViewHost::take_input(const EarlyEvent& event) {
  if (closed_ || failed_) return false;
  if (holding_input_) return early_input_.keep(event);
  // A button held since before the load is let go of through the window, which has it captured.
  if (!early_input_.releases_kept(event)) return false;
  early_input_.keep(event);
  hand_over_input();
  return true;
}

void WebViewHost::hand_over_input() {
  const std::string script = early_input_script(early_input_.take());
  if (!script.empty() && view_) execute(view_.get(), script);
}

void WebViewHost::fail(const std::string& what) {
  if (failed_ || closed_) return;
  failed_ = true;
  const std::string text = "the web view of the window \"" + spec_.label + "\" cannot be set up: " + what;
  const auto& started_with = app_.config().windows;
  const bool essential = std::any_of(started_with.begin(), started_with.end(),
                                     [this](const WindowSpec& spec) { return spec.label == spec_.label; });
  if (!essential) std::fprintf(stderr, "Pictavo: %s\n", text.c_str());
  // From the loop, outside the view's own callback: a window without its page is no use, and
  // the program cannot go on without a window it was started with.
  app_.ui().post([weak = weak_from_this(), &app = app_, text, essential] {
    if (essential) stop_failed_start(app, text);
    if (auto self = weak.lock()) {
      if (auto owner = self->window_.lock()) owner->destroy_now();
    }
  });
}

void WebViewHost::on_process_failed(int kind) {
  const char* what = failure_text(kind);
  if (!what || closed_) return;  // the runtime starts its other processes again by itself
  const bool again = recoveries_ < kMaxRecoveries;
  const std::string page = page_address(spec_.page);
  if (again) {
    std::fprintf(stderr, "Pictavo: the web view of %s %s\n", page.c_str(), what);
  } else {
    std::fprintf(stderr, "Pictavo: the web view of %s failed again (kind %d); it is left as it is\n", page.c_str(),
                 kind);
  }
  std::fflush(stderr);
  if (!again) return;
  ++recoveries_;
  if (kind == webview2::kBrowserProcessExited) {
    // The controller has gone with its browser process: a new one takes the same window.
    view_.reset();
    controller_.reset();
    navigated_ = false;
    failed_ = false;
    if (Status made = create_controller(); !made) fail(made.error());
    return;
  }
  // The page's own address, whether or not the dead process had committed it.
  if (Status loaded = checked(view_->Navigate(windows::wide_from_utf8(page).c_str()), "its page cannot be opened");
      !loaded) {
    std::fprintf(stderr, "Pictavo: %s cannot be loaded again: %s\n", page.c_str(), loaded.error().c_str());
  }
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
  ComPtr<IStream> content = answer->file;
  if (!content) {
    const auto& body = answer->response.body;
    content = ComPtr<IStream>::adopt(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
  }
  if (!content) return;
  ComPtr<webview2::WebResourceResponse> response;
  const std::wstring headers = header_lines(answer->response, answer->cross_origin);
  if (SUCCEEDED(app_.environment()->CreateWebResourceResponse(content.get(), answer->response.status,
                                                              reason_phrase(answer->response.status), headers.c_str(),
                                                              response.put()))) {
    args->put_Response(response.get());
  }
}

void WebViewHost::set_bounds(RECT bounds) {
  bounds_ = bounds;
  if (!controller_) return;
  if (HRESULT placed = controller_->put_Bounds(bounds); FAILED(placed)) {
    std::fprintf(stderr, "Pictavo: the web view of the window \"%s\" cannot be resized: %s\n", spec_.label.c_str(),
                 hresult_text(placed).c_str());
  }
}

void WebViewHost::set_visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!controller_ || holding_input_) return;
  if (HRESULT shown = controller_->put_IsVisible(visible ? TRUE : FALSE); FAILED(shown)) {
    std::fprintf(stderr, "Pictavo: the web view of the window \"%s\" cannot be %s: %s\n", spec_.label.c_str(),
                 visible ? "shown" : "hidden", hresult_text(shown).c_str());
  }
}

void WebViewHost::parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebViewHost::take_focus() {
  // A hidden view takes no keys: they stay with the window until the page has loaded.
  if (controller_ && !holding_input_) controller_->MoveFocus(webview2::kMoveFocusProgrammatic);
}

void WebViewHost::run_script(const std::string& script) {
  if (closed_ || failed_) return;
  if (navigated_) return execute(view_.get(), script);
  // The view is still setting up: the script joins the first document's.
  if (view_ && scripts_pending_ > 0) {
    if (Status added = add_first_document_script(once_script(script, ++once_scripts_)); !added) fail(added.error());
    return;
  }
  waiting_scripts_.push_back(script);
}

void WebViewHost::close() {
  if (closed_) return;
  closed_ = true;
  if (controller_) controller_->Close();
  view_.reset();
  controller_.reset();
}

}  // namespace pictavo::shell::win32
