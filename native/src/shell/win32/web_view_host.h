#pragma once
// A window's WebView2 controller: made asynchronously for the window's handle, then given the
// page script, the bridge, the two origins and the navigation policy, and sent to its page once
// every script for its first document is in place. Work asked of it before then waits for it.
// A failed set-up is written to standard error and ends the window, or the program when the
// window is one it was started with; a page whose process has gone is loaded again. A view over
// a backdrop stays hidden until its page has loaded, so that presses and keys fall to its window,
// which hands them here to be kept and passed to the page then. UI thread only.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/windows/com_ptr.h"
#include "shell/protocol/early_input.h"
#include "shell/win32/webview2_api.h"
#include "shell/window_options.h"

namespace pictavo::shell::win32 {

class Win32ShellApp;
class Win32ShellWindow;

class WebViewHost : public std::enable_shared_from_this<WebViewHost> {
 public:
  // Fails when the runtime refuses to start making the controller.
  static Result<std::shared_ptr<WebViewHost>> start(Win32ShellApp& app, const std::shared_ptr<Win32ShellWindow>& window,
                                                    const WindowSpec& spec);
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  void set_bounds(RECT bounds);
  // Whether the view renders: off while its window is hidden or minimised.
  void set_visible(bool visible);
  void parent_moved();
  void take_focus();
  // The window's input while the view's page has not loaded (and the releases of what went down
  // then); false for input that is the view's own or no one's.
  bool take_input(const EarlyEvent& event);
  bool holds_button() const { return early_input_.holds_button(); }
  // Before the first navigation, the script waits for the first document (and runs there once).
  void run_script(const std::string& script);
  // The window is going: the controller is closed, or dropped when it arrives.
  void close();

 private:
  WebViewHost(Win32ShellApp& app, std::weak_ptr<Win32ShellWindow> window, const WindowSpec& spec);
  Status create_controller();
  void adopt(webview2::Controller* controller);
  Status set_up_view();
  Status add_first_document_script(const std::string& script);
  void first_document_script_added(HRESULT error);
  void navigate();
  void page_loaded();
  bool view_shown() const { return visible_ && !holding_input_; }
  void hand_over_input();
  void on_message(const std::string& source, const std::string& message_json);
  void on_resource(webview2::WebResourceRequestedEventArgs* args);
  void on_process_failed(int kind);
  void fail(const std::string& what);

  Win32ShellApp& app_;
  std::weak_ptr<Win32ShellWindow> window_;
  WindowSpec spec_;
  bool over_backdrop_ = false;
  windows::ComPtr<webview2::Controller> controller_;
  windows::ComPtr<webview2::WebView> view_;
  RECT bounds_{};
  bool visible_ = false;
  bool closed_ = false;
  bool failed_ = false;
  bool navigated_ = false;
  bool holding_input_ = false;  // over a backdrop, until the first page has loaded
  EarlyInput early_input_;
  int scripts_pending_ = 0;  // first-document scripts the view has not confirmed yet
  int once_scripts_ = 0;     // numbers the scripts that run once
  int recoveries_ = 0;       // pages loaded again after their process went
  std::vector<std::string> waiting_scripts_;
};

}  // namespace pictavo::shell::win32
