#include "shell/win32/tray_icon.h"

#include <windows.h>
// After windows.h, which they build on.
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "base/windows/unique_handle.h"
#include "base/windows/wide_text.h"
#include "shell/win32/tray_icon_events.h"
#include "shell/win32/tray_menu.h"
#include "shell/win32/tray_pictures.h"
#include "shell/win32/win32_error.h"

namespace pictavo::shell::win32 {
using pictavo::windows::UniqueIcon;
using pictavo::windows::UniqueWindow;

namespace {

constexpr wchar_t kWindowClass[] = L"PictavoNotifyIcon";
constexpr UINT kCallbackMessage = WM_APP + 1;
constexpr UINT kIconId = 1;
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverPeriodMs = 200;

Status check_picture(const RgbaImage& picture) {
  if (!whole_picture(picture)) return make_error("The picture of the tray icon is not a whole RGBA image");
  return {};
}

// The tooltip field holds 127 characters and the terminating null.
std::wstring tip_text(const std::string& tooltip) {
  std::wstring tip = windows::wide_from_utf8(tooltip);
  if (tip.size() > 127) tip.resize(127);
  return tip;
}

class NotifyIcon final : public NotifyIconTray, public std::enable_shared_from_this<NotifyIcon> {
 public:
  NotifyIcon(App& app, TraySpec spec, PostToUi post)
      : app_(app), spec_(std::move(spec)), post_(std::move(post)), ui_thread_(GetCurrentThreadId()) {}

  ~NotifyIcon() override {
    if (!window_.valid()) return;
    auto data = icon_data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    // A window can only be destroyed by its own thread.
    if (GetCurrentThreadId() != ui_thread_) PostMessageW(window_.release(), WM_CLOSE, 0, 0);
  }

  NotifyIcon(const NotifyIcon&) = delete;
  NotifyIcon& operator=(const NotifyIcon&) = delete;

  Status start() {
    if (auto s = check_picture(spec_.icon); !s) return s;
    auto icon = icon_from_picture(spec_.icon);
    if (!icon) return std::move(icon).take_error();
    icon_ = std::move(*icon);
    auto menu = PopupMenu::build(spec_.menu);
    if (!menu) return std::move(menu).take_error();
    menu_ = std::move(*menu);
    tip_ = tip_text(spec_.tooltip);
    spec_.icon = {};
    spec_.menu = {};

    if (auto s = register_window_class(); !s) return s;
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), this));
    if (!window_.valid()) return make_error("The tray icon's window cannot be created: " + last_error_text());
    // An elevated copy still hears that Explorer restarted.
    if (taskbar_created_ != 0) ChangeWindowMessageFilterEx(window_.get(), taskbar_created_, MSGFLT_ALLOW, nullptr);
    // The taskbar may not be up yet (an early autostart): the icon is then added when it says so.
    show_icon();
    return {};
  }

  Status set_menu(Menu menu) override {
    auto built = PopupMenu::build(menu);
    if (!built) return std::move(built).take_error();
    return on_ui([popup = std::make_shared<PopupMenu>(std::move(*built))](NotifyIcon& self) mutable {
      if (self.tracking_) self.pending_menu_ = std::move(*popup);  // the open menu stays until it closes
      else self.menu_ = std::move(*popup);
    });
  }

  Status set_icon(RgbaImage picture) override {
    if (auto s = check_picture(picture); !s) return s;
    auto icon = icon_from_picture(picture);
    if (!icon) return std::move(icon).take_error();
    return on_ui([icon = std::make_shared<UniqueIcon>(std::move(*icon))](NotifyIcon& self) {
      self.icon_ = std::move(*icon);
      self.show_icon();
    });
  }

  Status set_tooltip(std::string tooltip) override {
    return on_ui([tip = tip_text(tooltip)](NotifyIcon& self) {
      self.tip_ = tip;
      self.show_icon();
    });
  }

  Status set_visible(bool visible) override {
    return on_ui([visible](NotifyIcon& self) {
      self.visible_ = visible;
      self.show_icon();
    });
  }

  // Explorer's notification area holds every icon once it is added.
  bool is_hosted() const override { return true; }

 private:
  static Status register_window_class() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &NotifyIcon::window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return make_error("The tray icon's window class cannot be registered: " + last_error_text());
    }
    return {};
  }

  template <class Work>
  Status on_ui(Work work) {
    auto self = shared_from_this();
    if (!post_([self, work = std::move(work)]() mutable { work(*self); })) {
      return make_error("The tray icon cannot be changed: the program's event loop has ended");
    }
    return {};
  }

  NOTIFYICONDATAW icon_data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_.get();
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
  }

  // Brings the icon up to date, or adds it where the shell has none (never added, or lost when
  // Explorer restarted); a refusal leaves it for the next TaskbarCreated.
  void show_icon() {
    auto data = icon_data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP | NIF_STATE);
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon_.get();
    std::copy(tip_.begin(), tip_.end(), data.szTip);
    data.dwState = visible_ ? 0 : NIS_HIDDEN;
    data.dwStateMask = NIS_HIDDEN;
    if (Shell_NotifyIconW(NIM_MODIFY, &data)) return;
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return;
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
  }

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<NotifyIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
      if (message == kCallbackMessage) {
        self->on_notification(wparam, lparam);
        return 0;
      }
      if (message == WM_TIMER && wparam == kHoverTimer) {
        self->check_hover();
        return 0;
      }
      // Explorer restarted (its icons are gone) or the display changed (they stay).
      if (message == self->taskbar_created_ && message != 0) {
        self->show_icon();
        return 0;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  void on_notification(WPARAM wparam, LPARAM lparam) {
    const UINT message = LOWORD(lparam);
    const POINT anchor{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)};
    auto notice = read_icon_notification(message, spec_.menu_on_left_click);
    if (notice.pointer_moved) pointer_over_icon();
    if (notice.event) deliver(*notice.event);
    if (notice.opens_menu) show_menu(anchor);
  }

  void deliver(TrayIconEvent event) {
    event.tray_id = spec_.id;
    if (spec_.on_icon_event) spec_.on_icon_event(app_, event);
  }

  // Win32 tells of a pointer over the icon but not of one leaving it: a timer looks for that.
  void pointer_over_icon() {
    GetCursorPos(&last_pointer_);
    if (!hovering_) {
      hovering_ = true;
      SetTimer(window_.get(), kHoverTimer, kHoverPeriodMs, nullptr);
      deliver({TrayEventKind::enter, MouseButton::left, ButtonState::released, {}});
    }
    deliver({TrayEventKind::move, MouseButton::left, ButtonState::released, {}});
  }

  void check_hover() {
    POINT pointer{};
    GetCursorPos(&pointer);
    NOTIFYICONIDENTIFIER identifier{};
    identifier.cbSize = sizeof identifier;
    identifier.hWnd = window_.get();
    identifier.uID = kIconId;
    RECT rect{};
    // Where the shell cannot give the icon's rectangle, a pointer that moved without a
    // notification has left.
    const bool still_over = SUCCEEDED(Shell_NotifyIconGetRect(&identifier, &rect))
                                ? PtInRect(&rect, pointer) != FALSE
                                : pointer.x == last_pointer_.x && pointer.y == last_pointer_.y;
    if (still_over) return;
    hovering_ = false;
    KillTimer(window_.get(), kHoverTimer);
    deliver({TrayEventKind::leave, MouseButton::left, ButtonState::released, {}});
  }

  void show_menu(POINT at) {
    if (tracking_) return;
    tracking_ = true;
    // Without this the menu does not close when the user clicks elsewhere.
    SetForegroundWindow(window_.get());
    UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN;
    flags |= GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const UINT command = static_cast<UINT>(TrackPopupMenuEx(menu_.handle(), flags, at.x, at.y, window_.get(), nullptr));
    PostMessageW(window_.get(), WM_NULL, 0, 0);
    auto chosen = menu_.entry_for_command(command);
    tracking_ = false;
    if (pending_menu_) {
      menu_ = std::move(*pending_menu_);
      pending_menu_.reset();
    }
    if (!chosen) {
      auto data = icon_data(0);
      Shell_NotifyIconW(NIM_SETFOCUS, &data);  // back to the notification area for the keyboard
      return;
    }
    if (spec_.on_menu_event) spec_.on_menu_event(app_, *chosen);
  }

  App& app_;
  TraySpec spec_;  // the id, the left-click rule and the handlers given at creation
  PostToUi post_;
  DWORD ui_thread_;
  UINT taskbar_created_ = 0;
  UniqueWindow window_;
  UniqueIcon icon_;
  std::wstring tip_;
  PopupMenu menu_;
  std::optional<PopupMenu> pending_menu_;
  bool visible_ = false;
  bool tracking_ = false;
  bool hovering_ = false;
  POINT last_pointer_{};
};

}  // namespace

Result<std::shared_ptr<NotifyIconTray>> NotifyIconTray::create(App& app, TraySpec spec, PostToUi post) {
  if (spec.id.empty()) return make_error("A tray icon needs an id");
  auto icon = std::make_shared<NotifyIcon>(app, std::move(spec), std::move(post));
  if (auto s = icon->start(); !s) return std::move(s).take_error();
  return std::shared_ptr<NotifyIconTray>(std::move(icon));
}

}  // namespace pictavo::shell::win32
