#pragma once
// A window's WebView2 controller: made asynchronously for the window's handle, then given the
// page script, the bridge, the two origins and the navigation policy, and sent to its page.
// Work asked of it before the controller has arrived waits for it. UI thread only.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/win32/com_ptr.h"
#include "shell/win32/webview2_api.h"
#include "shell/window_options.h"

namespace pictavo::shell::win32 {

class Win32ShellApp;
class Win32ShellWindow;

class WebViewHost : public std::enable_shared_from_this<WebViewHost> {
 public:
  static std::shared_ptr<WebViewHost> start(Win32ShellApp& app, const std::shared_ptr<Win32ShellWindow>& window,
                                            const WindowSpec& spec);
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  void set_bounds(RECT bounds);
  void parent_moved();
  void take_focus();
  void run_script(const std::string& script);
  // The window is going: the controller is closed, or dropped when it arrives.
  void close();

 private:
  WebViewHost(Win32ShellApp& app, std::weak_ptr<Win32ShellWindow> window, const WindowSpec& spec);
  void adopt(webview2::Controller* controller);
  void set_up_view();
  void navigate();
  void on_message(const std::string& source, const std::string& message_json);
  void on_resource(webview2::WebResourceRequestedEventArgs* args);

  Win32ShellApp& app_;
  std::weak_ptr<Win32ShellWindow> window_;
  WindowSpec spec_;
  ComPtr<webview2::Controller> controller_;
  ComPtr<webview2::WebView> view_;
  RECT bounds_{};
  bool closed_ = false;
  bool navigated_ = false;
  std::vector<std::string> waiting_scripts_;
};

}  // namespace pictavo::shell::win32
