#pragma once
// An in-memory shell for unit tests: windows and trays are records, every request is logged
// as "<label>: <request>", jobs wait in a queue until the test runs them, and close requests
// are posted to a main-thread queue where listeners may veto them. Any operation can be made
// to fail through `failing`.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/app.h"

namespace pictavo::shell::memory {

class MemoryApp;

struct WindowRecord {
  WindowSpec spec;
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  bool topmost = false;
  bool taskbar_hidden = false;
  PhysicalPosition position;
  std::optional<PhysicalSize> physical_size;
  std::optional<LogicalSize> logical_size;
  std::optional<LogicalSize> min_size;
  double scale_factor = 1.0;
  std::optional<MonitorInfo> monitor;
  std::vector<std::string> scripts;
};

class MemoryWindow : public Window {
 public:
  MemoryWindow(MemoryApp& app, WindowSpec spec);
  const std::string& label() const override { return record.spec.label; }

  Status minimize() override;
  Status restore() override;
  Status show() override;
  Status hide() override;
  Status close() override;
  Status focus() override;
  Status set_topmost(bool on) override;
  Status set_taskbar_hidden(bool hidden) override;
  Status resize(PhysicalSize inner) override;
  Status resize(LogicalSize inner) override;
  Status move_to(PhysicalPosition outer_top_left) override;
  Status set_min_inner_size(LogicalSize min_inner) override;
  Result<double> query_scale_factor() override;
  Result<PhysicalPosition> query_outer_position() override;
  Result<std::optional<MonitorInfo>> query_monitor() override;
  Result<NativeHandle> query_native_handle() override;
  Status eval_page_script(const std::string& script) override;
  void listen_window_events(WindowListener listener) override;

  WindowRecord record;
  std::vector<WindowListener> listeners;

 private:
  Status log(const std::string& what);
  MemoryApp& app_;
};

class MemoryTray : public Tray {
 public:
  MemoryTray(MemoryApp& app, TraySpec tray_spec) : spec(std::move(tray_spec)), app_(app) {}
  Status set_menu(Menu menu) override;
  Status set_icon(RgbaImage icon) override;
  Status set_tooltip(std::string tooltip) override;
  Status set_visible(bool on) override;
  bool is_hosted() const override { return hosted; }

  TraySpec spec;
  bool visible = false;
  bool hosted = true;  // a test turns it off for a desktop without a tray

 private:
  Status log(const std::string& what);
  MemoryApp& app_;
};

class MemoryApp : public App {
 public:
  MemoryApp();

  WindowPtr find_window(std::string_view label) override;
  Result<WindowPtr> create_window(const WindowSpec& spec) override;
  // Logged as "wait_until_off_screen" and the labels; requests here take effect at once.
  void wait_until_off_screen(const std::vector<WindowPtr>& windows) override;
  void run_blocking_job(std::function<void()> job) override;
  // Logged as "prepare_backdrop <width>x<height>".
  void prepare_backdrop(std::uint32_t width, std::uint32_t height) override;
  Result<std::filesystem::path> app_config_folder() override;
  Result<std::filesystem::path> app_cache_folder() override;
  TrayPtr find_tray(std::string_view id) override;
  Result<TrayPtr> create_tray(TraySpec spec) override;
  Result<MenuEntry> icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                   std::optional<std::string> accelerator) override;
  Result<MenuEntry> menu_separator() override;
  Result<Menu> create_menu(std::vector<MenuEntry> entries) override;
  const std::vector<std::string>& command_line() const override { return args; }
  bool request_exit(int code) override;
  void release_shell_resources() override;
  [[noreturn]] void exit_process(int code) override;

  // Test controls.
  std::shared_ptr<MemoryWindow> window(std::string_view label);  // nullptr when absent
  std::shared_ptr<MemoryWindow> add_window(WindowSpec spec);     // without logging
  std::shared_ptr<MemoryTray> tray(std::string_view id);         // nullptr when absent
  void run_jobs();        // runs queued jobs (and the jobs they queue) to the end
  void deliver_posted();  // delivers posted close requests, as the event loop would
  void settle();          // both of the above until nothing is left
  // For a test whose job waits on another thread: true once a close request has been posted
  // (posting, delivering and queueing jobs are the only operations safe across the two threads).
  bool wait_for_posted_close(std::chrono::milliseconds limit);
  // Operations named here ("<label>: show", "create_window", "create_tray", "config_folder",
  // "cache_folder", "tray: set_visible", "icon_menu_item" or "icon_menu_item <id>",
  // "menu_separator", "create_menu", ...) fail with `failure_text`. Menu entries are not logged:
  // making one changes nothing on screen.
  std::set<std::string> failing;
  std::string failure_text = "shell operation failed";

  std::vector<std::string> log;
  std::vector<std::string> args{"pictavo"};
  std::optional<std::filesystem::path> config_folder;  // unset: the operation fails
  std::optional<std::filesystem::path> cache_folder;
  std::optional<int> exit_requested;
  std::size_t jobs_run = 0;

  bool fails(const std::string& operation) const { return failing.count(operation) != 0; }
  void record(std::string entry) { log.push_back(std::move(entry)); }

 private:
  friend class MemoryWindow;
  void post_close(const std::string& label);

  std::map<std::string, std::shared_ptr<MemoryWindow>, std::less<>> windows_;
  std::map<std::string, std::shared_ptr<MemoryTray>, std::less<>> trays_;
  std::deque<std::function<void()>> jobs_;
  std::mutex posted_mutex_;
  std::condition_variable posted_changed_;
  std::deque<std::string> posted_closes_;
};

}  // namespace pictavo::shell::memory
