#pragma once
// Fake OS services for the shortcut, autostart and promotion tests: each records what it was
// asked and answers or fails as the test set it up.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "os/autostart.h"
#include "os/hotkeys.h"
#include "os/process_info.h"
#include "os/tray_icon_settings.h"

namespace pictavo::testing {

inline std::string describe(const os::HotkeyCombination& c) {
  char text[32];
  std::snprintf(text, sizeof text, "%#06x %#04x", c.modifiers, c.key);
  return text;
}

// What the listener of the fake system did, readable after the listener is gone.
struct HotkeyRecord {
  std::vector<std::string> log;  // "unregister 3", "register 1 0x4006 0x31"
  std::map<int, os::HotkeyCombination> registered;
  std::vector<os::HotkeyCombination> held_elsewhere;  // refused as another program's
  // Played by next_message in order; a step may change the world first. Past the end: ended.
  std::deque<std::function<os::HotkeyMessage()>> script;
  std::function<void(const std::string&)> observe;  // called with each log entry
  std::vector<std::uint32_t> posted;                // reloads posted, by thread id
  bool post_fails = false;
  std::optional<std::string> open_error;
};

class FakeHotkeyListener : public os::HotkeyListener {
 public:
  explicit FakeHotkeyListener(std::shared_ptr<HotkeyRecord> record) : record_(std::move(record)) {}
  std::uint32_t thread_id() const override { return 4242; }
  Status register_hotkey(int id, os::HotkeyCombination combination) override {
    log("register " + std::to_string(id) + " " + describe(combination));
    for (const auto& held : record_->held_elsewhere) {
      if (held == combination) return make_error("held by another program");
    }
    for (const auto& [other, registered] : record_->registered) {
      if (registered == combination) return make_error("held by an earlier id");
    }
    if (!record_->registered.emplace(id, combination).second) return make_error("id in use");
    return {};
  }
  void unregister_hotkey(int id) override {
    log("unregister " + std::to_string(id));
    record_->registered.erase(id);
  }
  os::HotkeyMessage next_message() override {
    if (record_->script.empty()) return {os::HotkeyMessage::Kind::ended, 0};
    auto step = std::move(record_->script.front());
    record_->script.pop_front();
    return step();
  }

 private:
  void log(std::string entry) {
    if (record_->observe) record_->observe(entry);
    record_->log.push_back(std::move(entry));
  }
  std::shared_ptr<HotkeyRecord> record_;
};

class FakeHotkeys : public os::Hotkeys {
 public:
  std::shared_ptr<HotkeyRecord> record = std::make_shared<HotkeyRecord>();
  Result<std::unique_ptr<os::HotkeyListener>> open_listener() override {
    if (record->open_error) return make_error(*record->open_error);
    return std::unique_ptr<os::HotkeyListener>(std::make_unique<FakeHotkeyListener>(record));
  }
  Status post_reload(std::uint32_t thread_id) override {
    record->posted.push_back(thread_id);
    if (record->post_fails) return make_error("no such thread");
    return {};
  }
};

class FakeProcessInfo : public os::ProcessInfo {
 public:
  Result<std::filesystem::path> path = std::filesystem::path("C:\\Tools\\app.exe");
  int reads = 0;
  std::uint32_t pid = 4321;
  Result<std::filesystem::path> program_path() override {
    ++reads;
    return path;
  }
  std::uint32_t process_id() override { return pid; }
};

class FakeAutostart : public os::Autostart {
 public:
  std::vector<std::string> calls;
  std::optional<std::string> failure;
  Status enable(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
    std::string call = "enable " + program.string();
    for (const auto& argument : arguments) call += " [" + argument + "]";
    calls.push_back(call);
    if (failure) return make_error(*failure);
    return {};
  }
  Status disable() override {
    calls.push_back("disable");
    if (failure) return make_error(*failure);
    return {};
  }
};

// A registry of notification-icon entries.
struct FakeTrayEntry {
  std::optional<std::string> executable_path;
  bool unreadable = false;  // its name or key cannot be read
  bool write_fails = false;
  int writes = 0;
};

class FakeTrayIconSettings : public os::TrayIconSettings {
 public:
  std::vector<FakeTrayEntry> entries;
  std::optional<std::string> open_error;  // a system without the entries
  int opens = 0;
  // Called before each open, so that entries can appear between tries.
  std::function<void(int open)> before_open;

  Result<std::unique_ptr<os::TrayIconEntries>> open_entries() override {
    ++opens;
    if (before_open) before_open(opens);
    if (open_error) return make_error(*open_error);
    return std::unique_ptr<os::TrayIconEntries>(std::make_unique<List>(*this));
  }

 private:
  class Entry : public os::TrayIconEntry {
   public:
    explicit Entry(FakeTrayEntry& entry) : entry_(entry) {}
    std::optional<std::string> executable_path() override { return entry_.executable_path; }
    Status set_promoted() override {
      if (entry_.write_fails) return make_error("Access is denied. (os error 5)");
      ++entry_.writes;
      return {};
    }

   private:
    FakeTrayEntry& entry_;
  };
  class List : public os::TrayIconEntries {
   public:
    explicit List(FakeTrayIconSettings& owner) : owner_(owner) {}
    At entry_at(std::size_t index) override {
      if (index >= owner_.entries.size()) return {true, nullptr};
      auto& entry = owner_.entries[index];
      if (entry.unreadable) return {false, nullptr};
      return {false, std::make_unique<Entry>(entry)};
    }

   private:
    FakeTrayIconSettings& owner_;
  };
};

}  // namespace pictavo::testing
