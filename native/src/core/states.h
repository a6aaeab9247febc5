#pragma once
#include <atomic>
#include <cstdint>

#include "base/guarded.h"
#include "core/settings.h"

namespace pictavo {

inline constexpr LockTexts kSettingsLockTexts{"Settings are temporarily locked", "Settings are locked"};

struct SettingsState : Guarded<Settings> {
  explicit SettingsState(Settings settings) : Guarded(std::move(settings), kSettingsLockTexts) {}
};

// Set by the tray menu's quit item before the exit request; read by the main window's close guard.
struct Quitting {
  std::atomic<bool> value{false};
};

// The system thread id of the global-shortcut thread, 0 until it runs.
struct HotkeyControl {
  std::atomic<std::uint32_t> thread_id{0};
};

}  // namespace pictavo
