#pragma once
// An in-memory shell for unit tests: windows and trays are records, every request is logged
// as "<label>: <request>", jobs wait in a queue until the test runs them, and close requests
// are posted to a main-thread queue where listeners may veto them. Any operation can be made
// to fail through `failing`. The windows and trays are kept, and let go at the shutdown, by
// the program's own shell core.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/common/shell_app.h"
#include "shell/common/shell_window.h"
#include "shell/common/thread_hop.h"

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

// Requests act on the record at once, as on the main thread; a close is posted to the app.
class MemoryWindow final : public common::ShellWindow {
 public:
  MemoryWindow(MemoryApp& app, WindowSpec spec);
  Status close() override;
  // Never: a window that has closed still takes requests, each logged.
  bool gone() const override { return false; }
  // Forgotten by the app, then its listeners hear it is destroyed.
  void destroy_now() override;

  WindowRecord record;

 private:
  Status carry_out(const common::WindowRequest& request) override;
  Status log(const std::string& what);
  Status focus_here();
  Result<double> scale_factor_here() override;
  Result<PhysicalPosition> outer_position_here() override;
  Result<std::optional<MonitorInfo>> monitor_here() override;
  Result<NativeHandle> native_handle_here() override;
  MemoryApp& app_;
};

// The test's own thread is the main thread: work is posted to a queue that deliver_posted()
// empties.
class MemoryThread final : public common::ThreadHop {
 public:
  explicit MemoryThread(MemoryApp& app) : app_(app) {}
  bool is_current() const override { return true; }
  bool post(std::function<void()> work) override;

 private:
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

class MemoryApp : public common::ShellApp {
 public:
  MemoryApp();

  Result<WindowPtr> create_window(const WindowSpec& spec) override;
  // Logged as "wait_until_off_screen" and the labels; requests here take effect at once.
  void wait_until_off_screen(const std::vector<WindowPtr>& windows) override;
  void run_blocking_job(std::function<void()> job) override;
  // Logged as "prepare_backdrop <width>x<height>".
  void prepare_backdrop(std::uint32_t width, std::uint32_t height) override;
  Result<std::filesystem::path> app_config_folder() override;
  Result<std::filesystem::path> app_cache_folder() override;
  Result<TrayPtr> create_tray(TraySpec spec) override;
  Result<MenuEntry> icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                   std::optional<std::string> accelerator) override;
  Result<MenuEntry> menu_separator() override;
  Result<Menu> create_menu(std::vector<MenuEntry> entries) override;
  const std::vector<std::string>& command_line() const override { return args; }
  common::ThreadHop& thread() override { return thread_; }

  // Test controls.
  std::shared_ptr<MemoryWindow> window(std::string_view label);  // nullptr when absent
  // Without logging; a label the core refuses throws std::invalid_argument with its text.
  std::shared_ptr<MemoryWindow> add_window(WindowSpec spec);
  std::shared_ptr<MemoryTray> tray(std::string_view id);  // nullptr when absent
  void run_jobs();                                        // runs queued jobs (and the jobs they queue) to the end
  void deliver_posted();                                  // delivers posted close requests, as the event loop would
  void settle();                                          // both of the above until nothing is left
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

 protected:
  // Logged as "request_exit <code>"; fails, as a post would, when "request_exit" is failing.
  bool end_loop() override;
  // Logged as "release_shell_resources", once the windows and trays have gone.
  void release_backend() override;
  // Throws std::runtime_error("exit_process <code>"): a test never wants the process to end.
  [[noreturn]] void leave_process(int code) override;

 private:
  friend class MemoryWindow;
  friend class MemoryThread;
  void post(std::function<void()> work);
  // Dropped when the window has gone from the registry.
  void deliver_close(const std::shared_ptr<MemoryWindow>& target);
  // The queue's first piece of work, taken off it; empty when there is none.
  std::function<void()> take_next(std::deque<std::function<void()>>& queue);

  std::deque<std::function<void()>> jobs_;
  std::mutex posted_mutex_;
  std::condition_variable posted_changed_;
  std::deque<std::function<void()>> posted_;
  MemoryThread thread_{*this};
};

}  // namespace pictavo::shell::memory
