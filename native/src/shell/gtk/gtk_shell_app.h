#pragma once
// The GTK application handle: its windows, the blocking workers, folders, the tray and the web context.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/common/job_pool.h"
#include "shell/common/shell_app.h"
#include "shell/gtk/backdrop/backdrop_pixels.h"
#include "shell/gtk/heap_policy.h"
#include "shell/gtk/passing_views.h"
#include "shell/gtk/spare_view.h"
#include "shell/gtk/ui_thread.h"
#include "shell/shell_builder.h"
#include "shell/shell_config.h"

namespace pictavo::shell::gtk {

class GtkShellWindow;

class GtkShellApp final : public common::ShellApp {
 public:
  GtkShellApp(ShellBuilder builder, AppConfig config, bool gl_in_software = false);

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

  // Main thread, before the event loop runs: the web context with both schemes, WebKit's own
  // folders and the request filter that every page view carries.
  Status prepare_web_context();
  WebKitWebContext* web_context() const { return context_; }
  WebKitUserContentFilter* request_filter() const { return filter_; }
  // Main thread. A view for a new window's page, in the program's lasting web process or in the
  // passing one (WindowSpec::lasting); the caller owns the reference.
  WebKitWebView* take_page_view(bool lasting);
  // The pages are composited by a software renderer: effects that cost a GPU nothing cost the
  // first frame a second there.
  bool gl_in_software() const { return gl_in_software_; }

  UiThread& main_thread() { return main_; }
  common::ThreadHop& thread() override { return main_; }

 private:
  bool end_loop() override;
  [[noreturn]] void leave_process(int code) override;
  Result<WindowPtr> create_window_here(const WindowSpec& spec, std::unique_ptr<BackdropPixels> backdrop = nullptr);

  bool gl_in_software_;
  UiThread main_;
  common::JobPool jobs_{64, give_free_heap_back};
  WebKitWebContext* context_ = nullptr;
  // The web process's memory limit: above a third of it, it collects and lets caches go.
  static constexpr guint kWebProcessMemoryMiB = 1024;
  WebKitUserContentFilter* filter_ = nullptr;
  SpareView lasting_views_;
  // Long enough to span a run of captures, so that only the first of them meets a fresh
  // process; short enough that what the run left goes within a minute of its last window.
  static constexpr std::chrono::milliseconds kPassingSettle{30000};
  // The capture's first page: what a fresh passing process warms up for.
  static constexpr const char* kPassingWarmUpPage = "overlay.html";
  PassingViews passing_views_{*this, kPassingSettle, kPassingWarmUpPage};
  static constexpr guint kPassingStartDelayMs = 1000;
  // The last overlay's shared segment (or one made ready at start), for the next one of the same
  // size; taken off the main thread, given back on it once the server shows it no more. The
  // server's attachment stays with it.
  std::shared_ptr<BackdropSegments> backdrop_segments_;
};

}  // namespace pictavo::shell::gtk
