#pragma once
// The Win32 application handle: its windows, the blocking workers, folders, trays and the
// WebView2 environment. Made on the UI thread, which runs its message loop.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "base/windows/unique_handle.h"
#include "shell/common/job_pool.h"
#include "shell/common/shell_app.h"
#include "shell/shell_builder.h"
#include "shell/shell_config.h"
#include "shell/win32/ui_thread.h"
#include "shell/win32/webview2_environment.h"

namespace pictavo::shell::win32 {

class Win32ShellApp final : public common::ShellApp {
 public:
  Win32ShellApp(ShellBuilder builder, AppConfig config);

  Result<WindowPtr> create_window(const WindowSpec& spec) override;
  void wait_until_off_screen(const std::vector<WindowPtr>& windows) override;
  void run_blocking_job(std::function<void()> job) override;
  void prepare_backdrop(std::uint32_t width, std::uint32_t height) override;
  Result<std::filesystem::path> app_config_folder() override;
  Result<std::filesystem::path> app_cache_folder() override;
  Result<TrayPtr> create_tray(TraySpec spec) override;
  Result<MenuEntry> icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                   std::optional<std::string> accelerator) override;
  Result<MenuEntry> menu_separator() override;
  Result<Menu> create_menu(std::vector<MenuEntry> entries) override;

  // UI thread, before windows are made: the environment their controllers come from.
  void set_environment(WebViewEnvironment environment) { environment_ = std::move(environment); }
  webview2::Environment* environment() const { return environment_.get(); }

  UiThread& ui() { return ui_; }
  common::ThreadHop& thread() override { return ui_; }
  HICON window_icon() const { return icon_.get(); }

 private:
  bool end_loop() override;
  // The single-instance guard, after the windows and tray icons.
  void release_backend() override;
  [[noreturn]] void leave_process(int code) override;

  UiThread ui_;
  common::JobPool jobs_{64};
  WebViewEnvironment environment_;
  windows::UniqueIcon icon_;
};

}  // namespace pictavo::shell::win32
