#include "shell/win32/win32_shell_app.h"

#include <knownfolders.h>

#include <future>
#include <memory>

#include "shell/win32/tray_icon.h"
#include "shell/win32/user_folders.h"
#include "shell/win32/win32_shell_window.h"
#include "shell/win32/window_icon.h"

namespace pictavo::shell::win32 {
namespace {

void register_window_class() {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.style = CS_HREDRAW | CS_VREDRAW;
  type.lpfnWndProc = Win32ShellWindow::window_procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.lpszClassName = kWindowClass;
  RegisterClassExW(&type);  // already there from an earlier application of this process: fine
}

}  // namespace

Win32ShellApp::Win32ShellApp(ShellBuilder builder, AppConfig config)
    : common::ShellApp(std::move(builder), std::move(config)) {
  register_window_class();
  if (this->config().window_icon) icon_.reset(icon_from_image(*this->config().window_icon));
}

Result<WindowPtr> Win32ShellApp::create_window(const WindowSpec& spec) {
  if (!ui_.is_current() && !ui_.ready()) return make_error("The shell's UI thread is not running");
  return ui_.call([this, spec]() {
    return add_window(spec, [&]() -> Result<std::shared_ptr<common::ShellWindow>> {
      auto created = Win32ShellWindow::create(*this, spec);
      if (!created) return std::move(created).take_error();
      return std::shared_ptr<common::ShellWindow>(*created);
    });
  });
}

void Win32ShellApp::wait_until_off_screen(const std::vector<WindowPtr>& windows) {
  // A hide is done when ShowWindow returns on the UI thread; the composition catches up at the
  // flush the caller makes next. So it is enough that the hides posted before have run.
  if (windows.empty() || ui_.is_current()) return;
  auto ran = std::make_shared<std::promise<void>>();
  auto done = ran->get_future();
  if (!ui_.post([ran] { ran->set_value(); })) return;
  done.wait();
}

void Win32ShellApp::run_blocking_job(std::function<void()> job) { jobs_.run(std::move(job)); }

// Nothing: a backdrop here is a DIB section made for its window and freed with it, with no spare
// kept from one window to the next, so a section made now would be a screen's worth held for
// nothing.
void Win32ShellApp::prepare_backdrop(std::uint32_t, std::uint32_t) {}

Result<std::filesystem::path> Win32ShellApp::app_config_folder() {
  return known_folder_with(FOLDERID_RoamingAppData, config().identifier);
}

Result<std::filesystem::path> Win32ShellApp::app_cache_folder() {
  return known_folder_with(FOLDERID_LocalAppData, config().identifier);
}

Result<TrayPtr> Win32ShellApp::create_tray(TraySpec spec) {
  return ui_.call([this, spec = std::move(spec)]() mutable -> Result<TrayPtr> {
    const std::string id = spec.id;
    return add_tray(id, [&]() -> Result<TrayPtr> {
      auto created = NotifyIconTray::create(*this, std::move(spec),
                                            [this](std::function<void()> work) { return ui_.post(std::move(work)); });
      if (!created) return std::move(created).take_error();
      return TrayPtr(*created);
    });
  });
}

Result<MenuEntry> Win32ShellApp::icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                                std::optional<std::string> accelerator) {
  return make_icon_menu_item(std::move(id), std::move(label), enabled, std::move(picture), std::move(accelerator));
}

Result<MenuEntry> Win32ShellApp::menu_separator() { return make_menu_separator(); }

Result<Menu> Win32ShellApp::create_menu(std::vector<MenuEntry> entries) { return make_menu(std::move(entries)); }

bool Win32ShellApp::end_loop() { return ui_.quit(exit_code()); }

void Win32ShellApp::release_backend() { release_guard(); }

void Win32ShellApp::leave_process(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace pictavo::shell::win32
