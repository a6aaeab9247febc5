#include "shell/win32/win32_shell_window.h"

#include <dwmapi.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>
#include <variant>

#include "base/utf8_path.h"
#include "base/windows/com_ptr.h"
#include "base/windows/wide_text.h"
#include "shell/win32/early_input_message.h"
#include "shell/win32/monitor_dpi.h"
#include "shell/win32/web_view_host.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_shell_app.h"
#include "shell/win32/window_backdrop.h"

namespace pictavo::shell::win32 {
using pictavo::windows::ComPtr;

namespace {

// Changes whether the window has a taskbar button now, not only at its next show.
void set_taskbar_button(HWND window, bool present) {
  ComPtr<ITaskbarList> taskbar;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                              reinterpret_cast<void**>(taskbar.put()))) ||
      FAILED(taskbar->HrInit())) {
    return;
  }
  if (present) taskbar->AddTab(window);
  else taskbar->DeleteTab(window);
}

}  // namespace

Win32ShellWindow::Win32ShellWindow(Win32ShellApp& app, const WindowSpec& spec)
    : common::ShellWindow(app.ui(), spec.label),
      app_(app),
      frame_(frame_style(spec)),
      drawing_(frame_drawing(spec)),
      decorations_(spec.decorations),
      resizable_(spec.resizable),
      maximizable_(spec.maximizable),
      shadow_(spec.shadow),
      min_inner_(spec.min_inner_size) {}

Win32ShellWindow::~Win32ShellWindow() {
  if (host_) host_->close();
  if (HWND window = std::exchange(window_, nullptr)) {
    // Nothing of this object is reachable from the window's last messages.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  if (background_) DeleteObject(background_);
}

Result<std::shared_ptr<Win32ShellWindow>> Win32ShellWindow::create(Win32ShellApp& app, const WindowSpec& spec) {
  std::shared_ptr<Win32ShellWindow> self(new Win32ShellWindow(app, spec));
  if (spec.background && !spec.transparent) {
    self->background_ = CreateSolidBrush(RGB(spec.background->red, spec.background->green, spec.background->blue));
  }
  if (spec.backdrop) {
    self->backdrop_ = backdrop_bitmap(*spec.backdrop);
    if (!self->backdrop_.valid()) return make_error("The window's backdrop cannot be made: out of memory");
  }
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(primary, &monitor);
  RECT frame = initial_frame(spec, self->frame_, monitor.rcWork, dpi_of_monitor(primary));

  HWND window = CreateWindowExW(self->frame_.ex_style, kWindowClass, windows::wide_from_utf8(spec.title).c_str(),
                                self->frame_.style, frame.left, frame.top, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), self.get());
  if (!window) return make_error("The window cannot be created: " + win32_error_text(GetLastError()));
  if (HICON icon = app.window_icon()) {
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  if (self->drawing_ == FrameDrawing::shadow) {
    // A frameless window keeps the system's drop shadow through a sliver of frame laid into
    // its client area; a transparent one too, as nothing is painted there.
    MARGINS margins{1, 1, 1, 1};
    DwmExtendFrameIntoClientArea(window, &margins);
  } else if (self->drawing_ == FrameDrawing::none) {
    // Neither shadow nor frame: the sizing band stays as clear as the window.
    DWMNCRENDERINGPOLICY policy = DWMNCRP_DISABLED;
    DwmSetWindowAttribute(window, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy);
  }
  // Applies the frameless client area before anything is shown.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (app.environment()) {
    auto host = WebViewHost::start(app, self, spec);
    if (!host) {
      self->destroy_now();
      return std::move(host).take_error();
    }
    self->host_ = std::move(host).value();
    self->host_->set_bounds(self->inner_rect());
  }
  if (spec.visible) ShowWindow(window, SW_SHOW);
  return self;
}

UINT Win32ShellWindow::dpi() const {
  return window_ ? dpi_of_monitor(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST))
                 : static_cast<UINT>(kDefaultDpi);
}

Status Win32ShellWindow::carry_out(const common::WindowRequest& request) {
  std::visit(common::Overloaded{
                 [this](const common::Minimize&) { ShowWindow(window_, SW_MINIMIZE); },
                 [this](const common::Restore&) {
                   // Only undoes a minimise: a maximised window stays maximised.
                   if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
                 },
                 [this](const common::Show&) { ShowWindow(window_, SW_SHOW); },
                 [this](const common::Hide&) { ShowWindow(window_, SW_HIDE); },
                 [this](const common::Focus&) {
                   if (!IsWindowVisible(window_) || IsIconic(window_) || GetForegroundWindow() == window_) return;
                   SetForegroundWindow(window_);
                   SetFocus(window_);
                 },
                 [this](const common::SetTopmost& r) {
                   SetWindowPos(window_, r.on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                 },
                 [this](const common::SetTaskbarHidden& r) {
                   auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
                   ex_style = r.hidden ? (ex_style | WS_EX_TOOLWINDOW) & ~static_cast<DWORD>(WS_EX_APPWINDOW)
                                       : ex_style & ~static_cast<DWORD>(WS_EX_TOOLWINDOW);
                   SetWindowLongPtrW(window_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style));
                   if (IsWindowVisible(window_)) set_taskbar_button(window_, !r.hidden);
                 },
                 [this](const common::ResizePhysical& r) {
                   resize_inner({static_cast<LONG>(r.inner.width), static_cast<LONG>(r.inner.height)});
                 },
                 [this](const common::ResizeLogical& r) {
                   UINT current = dpi();
                   resize_inner({physical_of(r.inner.width, current), physical_of(r.inner.height, current)});
                 },
                 [this](const common::MoveTo& r) {
                   SetWindowPos(window_, nullptr, r.outer_top_left.x, r.outer_top_left.y, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                 },
                 [this](const common::SetMinInnerSize& r) { min_inner_ = r.min_inner; },
                 [this](const common::EvalPageScript& r) {
                   if (host_) host_->run_script(r.script);
                 },
             },
             request);
  return {};
}

void Win32ShellWindow::resize_inner(SIZE inner) {
  SIZE outer = outer_size(inner, frame_, decorations_, dpi());
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Result<double> Win32ShellWindow::scale_factor_here() { return dpi() / kDefaultDpi; }

Result<PhysicalPosition> Win32ShellWindow::outer_position_here() {
  RECT frame{};
  if (!GetWindowRect(window_, &frame)) return make_error("The window has no position yet");
  return PhysicalPosition{frame.left, frame.top};
}

// With the invisible sizing band a frameless window keeps around its page.
Result<PhysicalSize> Win32ShellWindow::outer_size_here() {
  RECT frame{};
  if (!GetWindowRect(window_, &frame)) return make_error("The window has no size yet");
  return PhysicalSize{static_cast<std::uint32_t>(std::max<LONG>(0, frame.right - frame.left)),
                      static_cast<std::uint32_t>(std::max<LONG>(0, frame.bottom - frame.top))};
}

Result<std::optional<MonitorInfo>> Win32ShellWindow::monitor_here() {
  HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONULL);
  MONITORINFO area{};
  area.cbSize = sizeof area;
  if (!monitor || !GetMonitorInfoW(monitor, &area)) return std::optional<MonitorInfo>{};
  MonitorInfo info;
  info.position = {area.rcMonitor.left, area.rcMonitor.top};
  info.size = {static_cast<std::uint32_t>(area.rcMonitor.right - area.rcMonitor.left),
               static_cast<std::uint32_t>(area.rcMonitor.bottom - area.rcMonitor.top)};
  info.scale_factor = dpi_of_monitor(monitor) / kDefaultDpi;
  return std::optional<MonitorInfo>(info);
}

Result<NativeHandle> Win32ShellWindow::native_handle_here() { return reinterpret_cast<NativeHandle>(window_); }

void Win32ShellWindow::start_dragging() {
  if (gone()) return;
  // A press that has already ended must not start a move that waits for the next click.
  if ((GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) == 0) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // The press belongs to the web view's own window; the move loop runs once this returns.
  ReleaseCapture();
  PostMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
}

void Win32ShellWindow::toggle_maximize() {
  if (gone() || !maximizable_) return;
  ShowWindow(window_, IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
}

void Win32ShellWindow::destroy_now() {
  if (window_) DestroyWindow(window_);
}

void Win32ShellWindow::destroyed() {
  if (host_) host_->close();
  host_.reset();
  window_ = nullptr;
  auto keep = weak_from_this().lock();  // the app's reference goes next
  app_.forget_window(label(), this);
  notify(WindowEventKind::destroyed);
}

RECT Win32ShellWindow::inner_rect() const {
  RECT client{};
  GetClientRect(window_, &client);
  if (top_band_in_client(drawing_) && !IsZoomed(window_)) {
    client.top = std::min(client.bottom, client.top + resize_band(frame_, decorations_, dpi()));
  }
  return client;
}

void Win32ShellWindow::fit_client_area(RECT& outer) const {
  // A maximised window stops at the work area instead of overhanging it.
  if (IsZoomed(window_)) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) outer = monitor.rcWork;
    return;
  }
  // The sizing band lies outside the page, which keeps the whole inner size.
  const int band = resize_band(frame_, decorations_, dpi());
  outer.left += band;
  outer.right = std::max(outer.left, outer.right - band);
  if (!top_band_in_client(drawing_)) outer.top += band;
  outer.bottom = std::max(outer.top, outer.bottom - band);
}

LRESULT Win32ShellWindow::hit_test(LPARAM lparam) const {
  if (decorations_) return DefWindowProcW(window_, WM_NCHITTEST, 0, lparam);
  const int band = resize_band(frame_, decorations_, dpi());
  if (band == 0 || IsZoomed(window_)) return HTCLIENT;
  POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  RECT frame{};
  GetWindowRect(window_, &frame);
  bool left = point.x < frame.left + band, right = point.x >= frame.right - band;
  bool top = point.y < frame.top + band, bottom = point.y >= frame.bottom - band;
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTCLIENT;
}

// Input the window itself gets while its view is hidden for its loading page goes to the view's
// keeper. The window holds the pointer while a kept button is down, so that its release comes
// here too, wherever it is made.
bool Win32ShellWindow::keep_early_input(UINT message, WPARAM wparam, LPARAM lparam) {
  if (!host_) return false;
  auto event = early_event(message, wparam, lparam, inner_rect(), dpi() / kDefaultDpi);
  if (!event || !host_->take_input(*event)) return false;
  if (const auto* press = std::get_if<EarlyPress>(&*event)) {
    if (press->down) SetCapture(window_);
    else if (!host_->holds_button() && GetCapture() == window_) ReleaseCapture();
  }
  return true;
}

LRESULT Win32ShellWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (keep_early_input(message, wparam, lparam)) return 0;
      break;
    case WM_NCCALCSIZE:
      if (!decorations_) {
        fit_client_area(wparam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                               : *reinterpret_cast<RECT*>(lparam));
        return 0;
      }
      break;
    case WM_NCHITTEST: return hit_test(lparam);
    case WM_NCPAINT:
      // A window drawn with no frame paints nothing in its sizing band.
      if (drawing_ == FrameDrawing::none) return 0;
      break;
    case WM_NCACTIVATE:
      if (drawing_ == FrameDrawing::none) return TRUE;
      break;
    case WM_GETMINMAXINFO:
      if (min_inner_) {
        UINT dpi_now = dpi();
        SIZE least = outer_size({physical_of(min_inner_->width, dpi_now), physical_of(min_inner_->height, dpi_now)},
                                frame_, decorations_, dpi_now);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = {least.cx, least.cy};
        return 0;
      }
      break;
    case WM_SIZE:
      if (host_) {
        // A minimised window keeps its view's bounds for its restore.
        if (wparam != SIZE_MINIMIZED) host_->set_bounds(inner_rect());
        host_->set_visible(wparam != SIZE_MINIMIZED && IsWindowVisible(window_));
      }
      notify(WindowEventKind::resized);
      return 0;
    case WM_SHOWWINDOW:
      // A view hidden with its window (in the tray, or minimised) stops rendering.
      if (host_) host_->set_visible(wparam && !IsIconic(window_));
      break;
    case WM_MOVE:
      if (host_) host_->parent_moved();
      notify(WindowEventKind::moved);
      return 0;
    case WM_ACTIVATE:
      notify(LOWORD(wparam) == WA_INACTIVE ? WindowEventKind::unfocused : WindowEventKind::focused);
      break;
    case WM_SETFOCUS:
      if (host_) host_->take_focus();
      return 0;
    case WM_ERASEBKGND:
      if (backdrop_.valid()) {
        paint_backdrop(reinterpret_cast<HDC>(wparam), backdrop_.get());
        return 1;
      }
      if (background_) {
        RECT client{};
        GetClientRect(window_, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, background_);
        return 1;
      }
      break;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // The taskbar's or Alt+F4's close asks the listeners like a close request does.
      deliver_close();
      return 0;
    case WM_DESTROY: destroyed(); return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT CALLBACK Win32ShellWindow::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32ShellWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32ShellWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (!self || self->window_ != window) return DefWindowProcW(window, message, wparam, lparam);
  try {
    return self->handle_message(message, wparam, lparam);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Pictavo: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Pictavo: a window message failed with an unknown exception\n");
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace pictavo::shell::win32
