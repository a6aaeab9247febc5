#pragma once
// One top-level window holding one WebView2 controller. State is touched only on the UI
// thread; requests from other threads are posted there in order, queries wait for its answer.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/windows/unique_handle.h"
#include "shell/win32/window_frame.h"
#include "shell/window.h"
#include "shell/window_options.h"

namespace pictavo::shell::win32 {

class Win32ShellApp;
class WebViewHost;

inline constexpr const wchar_t* kWindowClass = L"PictavoWindow";

class Win32ShellWindow : public Window, public std::enable_shared_from_this<Win32ShellWindow> {
 public:
  // UI thread only. The controller follows when the app has a WebView2 environment.
  static Result<std::shared_ptr<Win32ShellWindow>> create(Win32ShellApp& app, const WindowSpec& spec);
  ~Win32ShellWindow() override;

  const std::string& label() const override { return label_; }

  Status minimize() override;
  Status restore() override;
  Status show() override;
  Status hide() override;
  Status close() override;
  Status focus() override;
  Status set_topmost(bool on) override;
  Status set_taskbar_hidden(bool hidden) override;
  Status resize(PhysicalSize inner) override;
  Status resize(LogicalSize inner) override;
  Status move_to(PhysicalPosition outer_top_left) override;
  Status set_min_inner_size(LogicalSize min_inner) override;

  Result<double> query_scale_factor() override;
  Result<PhysicalPosition> query_outer_position() override;
  Result<std::optional<MonitorInfo>> query_monitor() override;
  Result<NativeHandle> query_native_handle() override;

  Status eval_page_script(const std::string& script) override;
  void listen_window_events(WindowListener listener) override;

  // UI thread: what the shell's own page commands ask of the window.
  HWND handle() const { return window_; }
  bool gone() const { return window_ == nullptr; }
  bool maximizable() const { return maximizable_; }
  bool resizable() const { return resizable_; }
  bool decorated() const { return decorations_; }
  UINT dpi() const;
  // The page's part of the client area: all of it but for a top sizing band there.
  RECT inner_rect() const;
  void start_dragging();
  void toggle_maximize();
  // Destroys the window without asking its listeners (shell shutdown).
  void destroy_now();

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  Win32ShellWindow(Win32ShellApp& app, const WindowSpec& spec);
  Status request(std::function<void(Win32ShellWindow&)> action);
  void resize_inner(SIZE inner);
  void deliver_close();
  bool notify(WindowEventKind kind);  // whether a listener vetoed a close
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT hit_test(LPARAM lparam) const;
  void fit_client_area(RECT& outer) const;
  void destroyed();

  Win32ShellApp& app_;
  std::string label_;
  FrameStyle frame_;
  FrameDrawing drawing_ = FrameDrawing::shadow;
  bool decorations_ = false;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool shadow_ = true;
  std::optional<LogicalSize> min_inner_;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  windows::UniqueBitmap backdrop_;
  std::shared_ptr<WebViewHost> host_;
  std::vector<WindowListener> listeners_;
};

}  // namespace pictavo::shell::win32
