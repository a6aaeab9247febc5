#pragma once
// A fresh in-memory app with its own configuration folder and the settings state registered.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/command_table.h"
#include "core/settings.h"
#include "core/states.h"
#include "shell/memory/memory_shell.h"

namespace pictavo::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("pictavo-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct AppFixture {
  TempDir dir;
  shell::memory::MemoryApp app;
  std::filesystem::path config = dir.path() / "config" / "app.pictavo.Pictavo";

  explicit AppFixture(Settings settings = default_settings()) {
    app.config_folder = config;
    app.cache_folder = dir.path() / "cache";
    app.register_state<SettingsState>(std::move(settings));
  }
  std::filesystem::path settings_file() const { return config / "settings.json"; }
  Settings live() {
    auto lock = app.get_state<SettingsState>().lock_to_read();
    return **lock;
  }
  // Makes every later settings write fail: the folder's path runs through a regular file.
  void break_settings_folder() {
    write_file(dir.path() / "blocker", "x");
    app.config_folder = dir.path() / "blocker" / "config";
  }
  void break_settings_lock() {
    try {
      auto lock = app.get_state<SettingsState>().lock_to_change();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }
};

// Records the one answer a page call gets.
struct RecordedAnswer : shell::Answer {
  int answers = 0;
  bool resolved = false;
  std::string text;
  void resolve_json(std::string json_text) override {
    ++answers;
    resolved = true;
    text = std::move(json_text);
  }
  void reject(std::string error_text) override {
    ++answers;
    resolved = false;
    text = std::move(error_text);
  }
};

}  // namespace pictavo::testing
