#include "shell/gtk/gtk_shell_app.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <future>

#include "base/glib/glib_owners.h"
#include "shell/gtk/backdrop/backdrop_preparation.h"
#include "shell/gtk/gtk_shell_window.h"
#include "shell/gtk/off_screen_watch.h"
#include "shell/gtk/page_resources.h"
#include "shell/gtk/request_filter.h"
#include "shell/gtk/tray_icon.h"
#include "shell/gtk/webkit_owners.h"

namespace pictavo::shell::gtk {

GtkShellApp::GtkShellApp(ShellBuilder builder, AppConfig config, bool gl_in_software)
    : common::ShellApp(std::move(builder), std::move(config)),
      gl_in_software_(gl_in_software),
      backdrop_segments_(std::make_shared<BackdropSegments>(
          this->builder().test_hooks.backdrop_keep_ms != 0
              ? std::chrono::milliseconds(this->builder().test_hooks.backdrop_keep_ms)
              : kSpareKeep)) {}

Status GtkShellApp::prepare_web_context() {
  if (context_) return {};
  // WebKit's data and cache beside the application's folders, not inside the cache folder:
  // that one is the pages' local-file scope and holds only what the program writes there.
  const std::string webkit_folder = config().identifier + "-webkit";
  const std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / webkit_folder;
  const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / webkit_folder;
  auto filter = build_request_filter(cache / "content-filters");
  if (!filter) return std::move(filter).take_error();
  filter_ = *filter;
  glib::GObjectPtr<WebKitWebsiteDataManager> manager{webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr)};
  // Closed pages leave their canvases and images to the web process's collector, which an idle
  // process may not run for hours: past this much memory it collects and lets caches go. It is
  // never stopped for its size.
  MemoryPressurePtr pressure{webkit_memory_pressure_settings_new()};
  webkit_memory_pressure_settings_set_memory_limit(pressure.get(), kWebProcessMemoryMiB);
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                             "memory-pressure-settings", pressure.get(), nullptr));
  // Every page is the program's own and each frame is loaded once: a browser's memory cache
  // would keep every capture's file and decoded pixels in the web process all day.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_page_schemes(*this, context_);
  return {};
}

Result<WindowPtr> GtkShellApp::create_window(const WindowSpec& spec) {
  // The backdrop's conversion is the caller's time, not the main loop's.
  std::shared_ptr<std::unique_ptr<BackdropPixels>> backdrop;
  if (spec.backdrop) {
    // The spare segment is kept for the fixed windows of a monitor's size (the overlays); a
    // resizable window's backdrop (a preview's) has one of its own and leaves the spare alone.
    backdrop = std::make_shared<std::unique_ptr<BackdropPixels>>(
        BackdropPixels::from(*spec.backdrop, spec.resizable ? nullptr : backdrop_segments_));
    // Without it the window shows its page only, as any other.
    if (!*backdrop) backdrop.reset();
  }
  return main_.call(
      [this, spec, backdrop]() { return create_window_here(spec, backdrop ? std::move(*backdrop) : nullptr); });
}

Result<WindowPtr> GtkShellApp::create_window_here(const WindowSpec& spec, std::unique_ptr<BackdropPixels> backdrop) {
  return add_window(spec, [&]() -> Result<std::shared_ptr<common::ShellWindow>> {
    if (auto prepared = prepare_web_context(); !prepared) return std::move(prepared).take_error();
    auto created = GtkShellWindow::create(*this, spec, std::move(backdrop));
    if (!created) return std::move(created).take_error();
    return std::shared_ptr<common::ShellWindow>(*created);
  });
}

WebKitWebView* GtkShellApp::take_page_view(bool lasting) {
  return lasting ? lasting_views_.take(*this) : passing_views_.take();
}

void GtkShellApp::wait_until_off_screen(const std::vector<WindowPtr>& windows) {
  std::vector<std::shared_ptr<GtkShellWindow>> ours;
  for (const auto& window : windows) {
    if (auto gtk = std::dynamic_pointer_cast<GtkShellWindow>(window)) ours.push_back(std::move(gtk));
  }
  if (ours.empty()) return;
  if (main_.is_current()) {
    wait_here_until_off_screen(ours);
    return;
  }
  // Posted behind the hides, so it starts once they have run.
  auto off_screen = std::make_shared<std::promise<void>>();
  auto gone = off_screen->get_future();
  post_to_main_loop([ours = std::move(ours), off_screen] {
    watch_until_off_screen(ours, [off_screen] { off_screen->set_value(); });
  });
  gone.wait();
}

void GtkShellApp::run_blocking_job(std::function<void()> job) { jobs_.run(std::move(job)); }

void GtkShellApp::prepare_backdrop(std::uint32_t width, std::uint32_t height) {
  prepare_backdrop_segment(main_, *backdrop_segments_, width, height);
  // The overlay's page goes in the passing web process: started if it is not running, a little
  // later, so that at start the main page's own load and first paint go first.
  post_to_main_loop([this] {
    g_timeout_add_full(
        G_PRIORITY_LOW, kPassingStartDelayMs,
        [](gpointer app) -> gboolean {
          auto* self = static_cast<GtkShellApp*>(app);
          if (self->context_) self->passing_views_.prepare();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  });
}

Result<std::filesystem::path> GtkShellApp::app_config_folder() {
  const char* base = g_get_user_config_dir();
  if (!base || !*base) return make_error("The configuration folder cannot be determined");
  return std::filesystem::path(base) / config().identifier;
}

Result<std::filesystem::path> GtkShellApp::app_cache_folder() {
  const char* base = g_get_user_cache_dir();
  if (!base || !*base) return make_error("The cache folder cannot be determined");
  return std::filesystem::path(base) / config().identifier;
}

Result<TrayPtr> GtkShellApp::create_tray(TraySpec spec) {
  return main_.call([this, spec = std::move(spec)]() -> Result<TrayPtr> {
    // The session bus carries one item per program.
    if (holds_tray() && !find_tray(spec.id)) return make_error("The program has a tray icon already");
    return add_tray(spec.id, [&]() -> Result<TrayPtr> {
      auto created = StatusNotifierItem::create(*this, main_, spec);
      if (!created) return std::move(created).take_error();
      return TrayPtr(*created);
    });
  });
}

Result<MenuEntry> GtkShellApp::icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                              std::optional<std::string> accelerator) {
  return checked_menu_item(std::move(id), std::move(label), enabled, std::move(picture), std::move(accelerator));
}

Result<MenuEntry> GtkShellApp::menu_separator() { return MenuEntry{.separator = true}; }

Result<Menu> GtkShellApp::create_menu(std::vector<MenuEntry> entries) { return checked_menu(std::move(entries)); }

bool GtkShellApp::end_loop() {
  post_to_main_loop([] { gtk_main_quit(); });
  return true;
}

void GtkShellApp::leave_process(int code) { _exit(code); }

}  // namespace pictavo::shell::gtk
