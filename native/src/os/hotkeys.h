#pragma once
// System-wide hotkeys. Registrations belong to the thread that opened its listener, which alone
// registers, unregisters and receives them; any thread may wake that listener for a reload.
#include <cstdint>
#include <memory>

#include "base/result.h"

namespace pictavo::os {

// Modifier flags and key codes are the Windows hotkey values, so that backends translate from
// one portable form.
inline constexpr std::uint32_t kModAlt = 0x0001;
inline constexpr std::uint32_t kModControl = 0x0002;
inline constexpr std::uint32_t kModShift = 0x0004;
inline constexpr std::uint32_t kModWin = 0x0008;
inline constexpr std::uint32_t kModNoRepeat = 0x4000;  // holding the keys down fires once

// Key codes: '0'..'9' (0x30..0x39), 'A'..'Z' (0x41..0x5A), F1..F12 (0x70..0x7B).
inline constexpr std::uint32_t kKeyF1 = 0x70;

struct HotkeyCombination {
  std::uint32_t modifiers = 0;  // kMod* flags
  std::uint32_t key = 0;

  bool operator==(const HotkeyCombination&) const = default;
};

struct HotkeyMessage {
  enum class Kind {
    pressed,  // the hotkey `id` was pressed
    reload,   // someone asked for the shortcuts to be registered again
    ended,    // the listener cannot go on (its connection to the system is gone)
  };
  Kind kind = Kind::ended;
  int id = 0;
};

// One thread's hotkeys; used only on the thread that opened it.
class HotkeyListener {
 public:
  virtual ~HotkeyListener() = default;
  // The system id of the owning thread, never 0; the address for post_reload.
  virtual std::uint32_t thread_id() const = 0;
  // Fails when the combination is held by another program or by another id of this listener,
  // when the id is already registered, or when the key is not on the keyboard.
  virtual Status register_hotkey(int id, HotkeyCombination combination) = 0;
  // An id that is not registered is ignored.
  virtual void unregister_hotkey(int id) = 0;
  // Waits for the next press or reload.
  virtual HotkeyMessage next_message() = 0;
};

class Hotkeys {
 public:
  virtual ~Hotkeys() = default;
  // The listener of the calling thread.
  virtual Result<std::unique_ptr<HotkeyListener>> open_listener() = 0;
  // Wakes the listener of that thread with a reload message; fails when it has none.
  virtual Status post_reload(std::uint32_t thread_id) = 0;
};

std::shared_ptr<Hotkeys> make_system_hotkeys();

}  // namespace pictavo::os
