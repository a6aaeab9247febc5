// Global hotkeys registered without a window: the system posts their presses as WM_HOTKEY to
// the queue of the thread that registered them, and a reload is a thread message to that queue.
#include <windows.h>

#include <mutex>
#include <set>

#include "base/os_error_text.h"
#include "os/hotkeys.h"

namespace pictavo::os {

namespace windows {

// Asks a listening thread to register its hotkeys again.
inline constexpr UINT kHotkeyReloadMessage = WM_APP + 0x49;

namespace {

// The threads that run a listener now; a reload goes only to one of them.
struct ListenerDirectory {
  std::mutex mutex;
  std::set<DWORD> threads;
};

class Win32HotkeyListener : public HotkeyListener {
 public:
  explicit Win32HotkeyListener(std::shared_ptr<ListenerDirectory> directory)
      : directory_(std::move(directory)), thread_id_(GetCurrentThreadId()) {
    // A thread gets its message queue on its first message call; a reload posted before that
    // would be lost.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    std::lock_guard lock(directory_->mutex);
    directory_->threads.insert(thread_id_);
  }

  ~Win32HotkeyListener() override {
    for (int id : registered_) UnregisterHotKey(nullptr, id);
    std::lock_guard lock(directory_->mutex);
    directory_->threads.erase(thread_id_);
  }

  Win32HotkeyListener(const Win32HotkeyListener&) = delete;
  Win32HotkeyListener& operator=(const Win32HotkeyListener&) = delete;

  std::uint32_t thread_id() const override { return thread_id_; }

  Status register_hotkey(int id, HotkeyCombination combination) override {
    // Without a window the system would keep a second registration under the same id.
    if (registered_.count(id) != 0) return make_error("The hotkey id is already registered");
    if (!RegisterHotKey(nullptr, id, combination.modifiers, combination.key)) {
      return make_error(system_error_text(static_cast<int>(GetLastError())));
    }
    registered_.insert(id);
    return {};
  }

  void unregister_hotkey(int id) override {
    if (registered_.erase(id) != 0) UnregisterHotKey(nullptr, id);
  }

  HotkeyMessage next_message() override {
    MSG message;
    for (;;) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == 0 || got == -1) return {};
      if (message.message == WM_HOTKEY) return {HotkeyMessage::Kind::pressed, static_cast<int>(message.wParam)};
      if (message.message == kHotkeyReloadMessage) return {HotkeyMessage::Kind::reload, 0};
      // Anything else is no business of this thread's and is dropped.
    }
  }

 private:
  std::shared_ptr<ListenerDirectory> directory_;
  DWORD thread_id_;
  std::set<int> registered_;
};

class Win32Hotkeys : public Hotkeys {
 public:
  Result<std::unique_ptr<HotkeyListener>> open_listener() override {
    return std::unique_ptr<HotkeyListener>(std::make_unique<Win32HotkeyListener>(directory_));
  }

  Status post_reload(std::uint32_t thread_id) override {
    {
      std::lock_guard lock(directory_->mutex);
      if (directory_->threads.count(thread_id) == 0) return make_error("No hotkey listener runs on that thread");
    }
    if (!PostThreadMessageW(thread_id, kHotkeyReloadMessage, 0, 0))
      return make_error(system_error_text(static_cast<int>(GetLastError())));
    return {};
  }

 private:
  std::shared_ptr<ListenerDirectory> directory_ = std::make_shared<ListenerDirectory>();
};

}  // namespace

}  // namespace windows

std::shared_ptr<Hotkeys> make_system_hotkeys() { return std::make_shared<windows::Win32Hotkeys>(); }

}  // namespace pictavo::os
