#pragma once
// What every backend's application handle does alike: it keeps the builder and configuration,
// the open windows by label, the tray icons by id, the exit code, and the order of the
// shutdown. The backend makes the windows and icons, ends its loop and leaves the process.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/common/instance_guard.h"
#include "shell/common/shell_window.h"
#include "shell/common/thread_hop.h"
#include "shell/shell_builder.h"
#include "shell/shell_config.h"

namespace pictavo::shell::common {

class ShellApp : public App {
 public:
  ShellApp(ShellBuilder builder, AppConfig config) : builder_(std::move(builder)), config_(std::move(config)) {}

  WindowPtr find_window(std::string_view label) final;
  TrayPtr find_tray(std::string_view id) final;
  const std::vector<std::string>& command_line() const override { return builder_.command_line; }
  bool request_exit(int code) final;
  // On the app's thread: every window destroyed, then every tray icon let go, then what the
  // backend holds besides.
  void release_shell_resources() final;
  [[noreturn]] void exit_process(int code) final;

  const ShellBuilder& builder() const { return builder_; }
  const AppConfig& config() const { return config_; }
  int exit_code() const { return exit_code_.load(); }
  // The thread the app's windows live on.
  virtual ThreadHop& thread() = 0;
  // Held until the backend lets it go, or until the process ends.
  void keep_guard(std::unique_ptr<InstanceGuard> guard) { guard_ = std::move(guard); }

  // Called by a window when it has been destroyed.
  void forget_window(const std::string& label, const ShellWindow* window);

 protected:
  // On the app's thread: the label checked, the window made by `make` and kept under its label.
  Result<WindowPtr> add_window(const WindowSpec& spec,
                               const std::function<Result<std::shared_ptr<ShellWindow>>()>& make);
  // On the app's thread: the id checked, the icon made by `make` and kept under its id.
  Result<TrayPtr> add_tray(const std::string& id, const std::function<Result<TrayPtr>()>& make);
  bool holds_tray();
  // From any thread; false when the request could not be posted.
  virtual bool end_loop() = 0;
  // On the app's thread, after the windows and tray icons have gone.
  virtual void release_backend() {}
  // Standard output and error are flushed already.
  [[noreturn]] virtual void leave_process(int code) = 0;
  void release_guard() { guard_.reset(); }

 private:
  ShellBuilder builder_;
  AppConfig config_;
  std::atomic<int> exit_code_{0};
  std::unique_ptr<InstanceGuard> guard_;

  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<ShellWindow>, std::less<>> windows_;

  std::mutex trays_mutex_;
  std::map<std::string, TrayPtr, std::less<>> trays_;
};

}  // namespace pictavo::shell::common
