#pragma once
// The Win32 application handle: windows by label, the blocking workers, folders, trays and
// exit. Made on the UI thread, which runs its message loop.
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/windows/unique_handle.h"
#include "shell/app.h"
#include "shell/app_config.h"
#include "shell/shell_builder.h"
#include "shell/win32/job_pool.h"
#include "shell/win32/single_instance.h"
#include "shell/win32/ui_thread.h"
#include "shell/win32/webview2_environment.h"

namespace pictavo::shell::win32 {

class Win32ShellWindow;

class Win32ShellApp : public App {
 public:
  Win32ShellApp(ShellBuilder builder, AppConfig config);

  WindowPtr find_window(std::string_view label) override;
  Result<WindowPtr> create_window(const WindowSpec& spec) override;
  void wait_until_off_screen(const std::vector<WindowPtr>& windows) override;
  void run_blocking_job(std::function<void()> job) override;
  void prepare_backdrop(std::uint32_t width, std::uint32_t height) override;
  Result<std::filesystem::path> app_config_folder() override;
  Result<std::filesystem::path> app_cache_folder() override;
  TrayPtr find_tray(std::string_view id) override;
  Result<TrayPtr> create_tray(TraySpec spec) override;
  Result<MenuEntry> icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                   std::optional<std::string> accelerator) override;
  Result<MenuEntry> menu_separator() override;
  Result<Menu> create_menu(std::vector<MenuEntry> entries) override;
  const std::vector<std::string>& command_line() const override { return builder_.command_line; }
  bool request_exit(int code) override;
  void release_shell_resources() override;
  [[noreturn]] void exit_process(int code) override;

  // UI thread, before windows are made: the environment their controllers come from.
  void set_environment(WebViewEnvironment environment) { environment_ = std::move(environment); }
  webview2::Environment* environment() const { return environment_.get(); }

  const ShellBuilder& builder() const { return builder_; }
  const AppConfig& config() const { return config_; }
  UiThread& ui() { return ui_; }
  HICON window_icon() const { return icon_.get(); }
  int exit_code() const { return exit_code_.load(); }
  void keep_guard(std::unique_ptr<InstanceGuard> guard) { guard_ = std::move(guard); }

  // Called by a window when it has been destroyed.
  void forget_window(const std::string& label, const Win32ShellWindow* window);

 private:
  Result<WindowPtr> create_window_here(const WindowSpec& spec);

  ShellBuilder builder_;
  AppConfig config_;
  UiThread ui_;
  JobPool jobs_{64};
  WebViewEnvironment environment_;
  windows::UniqueIcon icon_;
  std::unique_ptr<InstanceGuard> guard_;
  std::atomic<int> exit_code_{0};

  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<Win32ShellWindow>, std::less<>> windows_;

  std::mutex trays_mutex_;
  std::map<std::string, TrayPtr, std::less<>> trays_;
};

}  // namespace pictavo::shell::win32
