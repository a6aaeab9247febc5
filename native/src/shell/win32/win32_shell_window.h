#pragma once
// One top-level window holding one WebView2 controller. State is touched only on the UI
// thread; requests from other threads are posted there in order, queries wait for its answer.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "base/windows/unique_handle.h"
#include "shell/common/shell_window.h"
#include "shell/win32/window_frame.h"
#include "shell/window_options.h"

namespace pictavo::shell::win32 {

class Win32ShellApp;
class WebViewHost;

inline constexpr const wchar_t* kWindowClass = L"PictavoWindow";

class Win32ShellWindow final : public common::ShellWindow {
 public:
  // UI thread only. The controller follows when the app has a WebView2 environment.
  static Result<std::shared_ptr<Win32ShellWindow>> create(Win32ShellApp& app, const WindowSpec& spec);
  ~Win32ShellWindow() override;

  // UI thread: what the shell's own page commands ask of the window.
  HWND handle() const { return window_; }
  bool gone() const override { return window_ == nullptr; }
  bool maximizable() const { return maximizable_; }
  bool resizable() const { return resizable_; }
  bool decorated() const { return decorations_; }
  UINT dpi() const;
  // The page's part of the client area: all of it but for a top sizing band there.
  RECT inner_rect() const;
  void start_dragging();
  void toggle_maximize();
  void destroy_now() override;

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  Win32ShellWindow(Win32ShellApp& app, const WindowSpec& spec);
  Status carry_out(const common::WindowRequest& request) override;
  void resize_inner(SIZE inner);
  Result<double> scale_factor_here() override;
  Result<PhysicalPosition> outer_position_here() override;
  Result<PhysicalSize> outer_size_here() override;
  Result<std::optional<MonitorInfo>> monitor_here() override;
  Result<NativeHandle> native_handle_here() override;
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT hit_test(LPARAM lparam) const;
  bool keep_early_input(UINT message, WPARAM wparam, LPARAM lparam);
  void fit_client_area(RECT& outer) const;
  void destroyed();

  Win32ShellApp& app_;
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
};

}  // namespace pictavo::shell::win32
