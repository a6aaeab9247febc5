#pragma once
// The notification area's own per-program entries, where a system keeps one (each names its
// program and whether its icon is always visible).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"

namespace pictavo::os {

class TrayIconEntry {
 public:
  virtual ~TrayIconEntry() = default;
  // The program the entry belongs to, as a full path in UTF-8 (a folder the system stores by
  // its id spelled out); nothing when the entry names none as text.
  virtual std::optional<std::string> executable_path() = 0;
  // Marks the icon always visible; fails with the system's error text.
  virtual Status set_promoted() = 0;
};

// The opened list; closed when destroyed.
class TrayIconEntries {
 public:
  virtual ~TrayIconEntries() = default;
  struct At {
    bool past_end = false;                 // no entry at this index or after it
    std::unique_ptr<TrayIconEntry> entry;  // null for one that cannot be read or opened
  };
  virtual At entry_at(std::size_t index) = 0;
};

class TrayIconSettings {
 public:
  virtual ~TrayIconSettings() = default;
  // The entries, opened to read and write; the system's error text when it has none.
  virtual Result<std::unique_ptr<TrayIconEntries>> open_entries() = 0;
};

std::shared_ptr<TrayIconSettings> make_system_tray_icon_settings();

}  // namespace pictavo::os
