#include "tray_user.h"

#include <chrono>

#include "base/windows/wide_text.h"
#include "session.h"

namespace pictavo::webview2_standin {
namespace {

using namespace std::chrono_literals;

constexpr int kAttempts = 8;
constexpr int kPollsPerAttempt = 50;  // of 100 ms each
constexpr UINT kGetMenu = 0x01E1;     // MN_GETHMENU

// Under Wine a Unix program starts like any other.
bool start_unix_shell(const std::string& script) {
  std::wstring command = L"/bin/sh -c \"" + windows::wide_from_utf8(script) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A fresh tray window may miss the first pointer events: the pointer moves twice before the
// right click, a pixel further on each attempt.
std::string right_click_script(int attempt) {
  const std::string x = "$((HEIGHT / 2 + " + std::to_string(attempt % 3) + "))";
  return "w=$(timeout 20 xdotool search --sync --onlyvisible --name 'Wine System Tray' | head -n 1) && "
         "xdotool windowraise $w && eval $(xdotool getwindowgeometry --shell $w) && "
         "xdotool mousemove --window $w " +
         x +
         " $((HEIGHT / 2)) && sleep 0.3 && "
         "xdotool mousemove --window $w " +
         x + " $((HEIGHT / 2 + 1)) && sleep 0.3 && xdotool click 3";
}

HWND open_menu_of_this_process() {
  for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
       menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(menu, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(menu)) return menu;
  }
  return nullptr;
}

class TrayQuit : public std::enable_shared_from_this<TrayQuit> {
 public:
  TrayQuit(std::shared_ptr<Session> session, const std::string& label)
      : session_(std::move(session)), label_(windows::wide_from_utf8(label)) {}

  void open_menu() {
    if (++attempt_ > kAttempts) {
      session_->log().write("tray_quit_failed", {{"attempts", kAttempts}});
      return;
    }
    const bool started = start_unix_shell(right_click_script(attempt_));
    session_->log().write("tray_right_click", {{"attempt", attempt_}, {"started", started}});
    poll(kPollsPerAttempt);
  }

 private:
  // While the menu is open its own loop runs this thread's timers.
  void poll(int left) {
    auto self = shared_from_this();
    if (HWND menu = open_menu_of_this_process(); menu && choose(menu)) {
      // The program ends once the entry is chosen; a click that went astray is made again.
      if (++clicks_ < kAttempts) session_->dispatcher().after(3s, [self] { self->poll(kPollsPerAttempt); });
      return;
    }
    if (left == 0) return open_menu();
    session_->dispatcher().after(100ms, [self, left] { self->poll(left - 1); });
  }

  bool choose(HWND menu_window) {
    auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, kGetMenu, 0, 0));
    const int count = menu ? GetMenuItemCount(menu) : -1;
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = L"";
      GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
      if (std::wstring_view(text).substr(0, label_.size()) != label_) continue;
      RECT item{};
      if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &item)) return false;
      const long x = (item.left + item.right) / 2, y = (item.top + item.bottom) / 2;
      start_unix_shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
      session_->log().write("tray_entry_clicked", {{"label", windows::utf8_from_wide(text)}, {"at", {x, y}}});
      return true;
    }
    return false;
  }

  std::shared_ptr<Session> session_;
  std::wstring label_;
  int attempt_ = 0;
  int clicks_ = 0;
};

}  // namespace

void quit_through_tray(std::shared_ptr<Session> session, const std::string& label) {
  std::make_shared<TrayQuit>(std::move(session), label)->open_menu();
}

}  // namespace pictavo::webview2_standin
