#include "shell/memory/memory_shell.h"

#include <cstdlib>
#include <stdexcept>
#include <variant>

namespace pictavo::shell::memory {
namespace {

std::string whole(double value) { return std::to_string(static_cast<long long>(value)); }

}  // namespace

MemoryWindow::MemoryWindow(MemoryApp& app, WindowSpec spec) : common::ShellWindow(app.thread(), spec.label), app_(app) {
  record.visible = spec.visible;
  record.topmost = spec.topmost;
  record.taskbar_hidden = spec.taskbar_hidden;
  record.logical_size = spec.inner_size;
  record.min_size = spec.min_inner_size;
  record.spec = std::move(spec);
}

Status MemoryWindow::log(const std::string& what) {
  std::string entry = label() + ": " + what;
  std::string operation = label() + ": " + what.substr(0, what.find(' '));
  if (app_.fails(operation)) return make_error(app_.failure_text);
  app_.record(std::move(entry));
  return {};
}

Status MemoryWindow::carry_out(const common::WindowRequest& request) {
  return std::visit(
      common::Overloaded{
          [this](const common::Minimize&) {
            auto status = log("minimize");
            if (status) record.minimized = true, record.focused = false;
            return status;
          },
          [this](const common::Restore&) {
            auto status = log("restore");
            if (status) record.minimized = false;
            return status;
          },
          [this](const common::Show&) {
            auto status = log("show");
            if (status) record.visible = true;
            return status;
          },
          [this](const common::Hide&) {
            auto status = log("hide");
            if (status) record.visible = false, record.focused = false;
            return status;
          },
          [this](const common::Focus&) { return focus_here(); },
          [this](const common::SetTopmost& r) {
            auto status = log(std::string("set_topmost ") + (r.on ? "on" : "off"));
            if (status) record.topmost = r.on;
            return status;
          },
          [this](const common::SetTaskbarHidden& r) {
            auto status = log(std::string("set_taskbar_hidden ") + (r.hidden ? "on" : "off"));
            if (status) record.taskbar_hidden = r.hidden;
            return status;
          },
          [this](const common::ResizePhysical& r) {
            auto status =
                log("resize " + std::to_string(r.inner.width) + "x" + std::to_string(r.inner.height) + " physical");
            if (status) record.physical_size = r.inner;
            return status;
          },
          [this](const common::ResizeLogical& r) {
            auto status = log("resize " + whole(r.inner.width) + "x" + whole(r.inner.height) + " logical");
            if (status) record.logical_size = r.inner;
            return status;
          },
          [this](const common::MoveTo& r) {
            auto status =
                log("move_to " + std::to_string(r.outer_top_left.x) + "," + std::to_string(r.outer_top_left.y));
            if (status) record.position = r.outer_top_left;
            return status;
          },
          [this](const common::SetMinInnerSize& r) {
            auto status = log("set_min_inner_size " + whole(r.min_inner.width) + "x" + whole(r.min_inner.height));
            if (status) record.min_size = r.min_inner;
            return status;
          },
          [this](const common::EvalPageScript& r) {
            auto status = log("eval " + r.script);
            if (status) record.scripts.push_back(r.script);
            return status;
          },
      },
      request);
}

Status MemoryWindow::focus_here() {
  // Focus acts only on a visible, unminimised window that is not already in front.
  if (!record.visible || record.minimized || record.focused) {
    if (app_.fails(label() + ": focus")) return make_error(app_.failure_text);
    return {};
  }
  auto status = log("focus");
  if (status) record.focused = true;
  return status;
}

Status MemoryWindow::close() {
  if (app_.fails(label() + ": close")) return make_error(app_.failure_text);
  app_.post(
      [&app = app_, self = std::static_pointer_cast<MemoryWindow>(shared_from_this())] { app.deliver_close(self); });
  return {};
}

void MemoryWindow::destroy_now() {
  auto keep = shared_from_this();
  app_.forget_window(label(), this);
  notify(WindowEventKind::destroyed);
}

Result<double> MemoryWindow::scale_factor_here() {
  if (app_.fails(label() + ": query_scale_factor")) return make_error(app_.failure_text);
  return record.scale_factor;
}
Result<PhysicalPosition> MemoryWindow::outer_position_here() {
  if (app_.fails(label() + ": query_outer_position")) return make_error(app_.failure_text);
  return record.position;
}
Result<std::optional<MonitorInfo>> MemoryWindow::monitor_here() {
  if (app_.fails(label() + ": query_monitor")) return make_error(app_.failure_text);
  return record.monitor;
}
Result<NativeHandle> MemoryWindow::native_handle_here() {
  if (app_.fails(label() + ": query_native_handle")) return make_error(app_.failure_text);
  return reinterpret_cast<NativeHandle>(this);
}

bool MemoryThread::post(std::function<void()> work) {
  app_.post(std::move(work));
  return true;
}

Status MemoryTray::log(const std::string& what) {
  if (app_.fails("tray: " + what.substr(0, what.find(' ')))) return make_error(app_.failure_text);
  app_.record("tray: " + what);
  return {};
}
Status MemoryTray::set_menu(Menu menu) {
  auto status = log("set_menu");
  if (status) spec.menu = std::move(menu);
  return status;
}
Status MemoryTray::set_icon(RgbaImage icon) {
  auto status = log("set_icon");
  if (status) spec.icon = std::move(icon);
  return status;
}
Status MemoryTray::set_tooltip(std::string tooltip) {
  auto status = log("set_tooltip " + tooltip);
  if (status) spec.tooltip = std::move(tooltip);
  return status;
}
Status MemoryTray::set_visible(bool on) {
  auto status = log(std::string("set_visible ") + (on ? "on" : "off"));
  if (status) visible = on;
  return status;
}

MemoryApp::MemoryApp() : common::ShellApp(ShellBuilder{}, AppConfig{}) {}

// Every window of the registry is one of ours: only this app adds them.
std::shared_ptr<MemoryWindow> MemoryApp::window(std::string_view label) {
  return std::static_pointer_cast<MemoryWindow>(find_window(label));
}

std::shared_ptr<MemoryWindow> MemoryApp::add_window(WindowSpec spec) {
  auto added = common::ShellApp::add_window(spec, [&]() -> Result<std::shared_ptr<common::ShellWindow>> {
    return std::shared_ptr<common::ShellWindow>(std::make_shared<MemoryWindow>(*this, spec));
  });
  if (!added) throw std::invalid_argument(added.error());
  return std::static_pointer_cast<MemoryWindow>(*added);
}

Result<WindowPtr> MemoryApp::create_window(const WindowSpec& spec) {
  if (fails("create_window")) return make_error(failure_text);
  return common::ShellApp::add_window(spec, [&]() -> Result<std::shared_ptr<common::ShellWindow>> {
    record("create_window " + spec.label + " " + spec.page);
    return std::shared_ptr<common::ShellWindow>(std::make_shared<MemoryWindow>(*this, spec));
  });
}

void MemoryApp::wait_until_off_screen(const std::vector<WindowPtr>& windows) {
  std::string entry = "wait_until_off_screen";
  for (const auto& window : windows) entry += " " + window->label();
  record(std::move(entry));
}

void MemoryApp::prepare_backdrop(std::uint32_t width, std::uint32_t height) {
  record("prepare_backdrop " + std::to_string(width) + "x" + std::to_string(height));
}

void MemoryApp::run_blocking_job(std::function<void()> job) {
  std::lock_guard lock(posted_mutex_);
  jobs_.push_back(std::move(job));
}

std::function<void()> MemoryApp::take_next(std::deque<std::function<void()>>& queue) {
  std::lock_guard lock(posted_mutex_);
  if (queue.empty()) return {};
  auto next = std::move(queue.front());
  queue.pop_front();
  return next;
}

void MemoryApp::run_jobs() {
  while (auto job = take_next(jobs_)) {
    ++jobs_run;
    job();
  }
}

void MemoryApp::settle() {
  for (;;) {
    run_jobs();
    {
      std::lock_guard lock(posted_mutex_);
      if (jobs_.empty() && posted_.empty()) return;
    }
    deliver_posted();
  }
}

void MemoryApp::post(std::function<void()> work) {
  {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(work));
  }
  posted_changed_.notify_all();
}

bool MemoryApp::wait_for_posted_close(std::chrono::milliseconds limit) {
  std::unique_lock lock(posted_mutex_);
  return posted_changed_.wait_for(lock, limit, [this] { return !posted_.empty(); });
}

void MemoryApp::deliver_posted() {
  while (auto work = take_next(posted_)) work();
}

void MemoryApp::deliver_close(const std::shared_ptr<MemoryWindow>& target) {
  if (find_window(target->label()) != target) return;  // gone: the request is dropped
  if (target->notify(WindowEventKind::close_requested)) {
    record(target->label() + ": close vetoed");
    return;
  }
  record(target->label() + ": closed");
  target->destroy_now();
}

Result<std::filesystem::path> MemoryApp::app_config_folder() {
  if (!config_folder || fails("config_folder")) return make_error("the configuration folder cannot be determined");
  return *config_folder;
}

Result<std::filesystem::path> MemoryApp::app_cache_folder() {
  if (!cache_folder || fails("cache_folder")) return make_error("the cache folder cannot be determined");
  return *cache_folder;
}

// Every tray of the registry is one of ours: only this app adds them.
std::shared_ptr<MemoryTray> MemoryApp::tray(std::string_view id) {
  return std::static_pointer_cast<MemoryTray>(find_tray(id));
}

Result<MenuEntry> MemoryApp::icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                            std::optional<std::string> accelerator) {
  if (fails("icon_menu_item") || fails("icon_menu_item " + id)) return make_error(failure_text);
  return MenuEntry{false, std::move(id), std::move(label), enabled, std::move(picture), std::move(accelerator)};
}

Result<MenuEntry> MemoryApp::menu_separator() {
  if (fails("menu_separator")) return make_error(failure_text);
  return MenuEntry{.separator = true};
}

Result<Menu> MemoryApp::create_menu(std::vector<MenuEntry> entries) {
  if (fails("create_menu")) return make_error(failure_text);
  return Menu{std::move(entries)};
}

Result<TrayPtr> MemoryApp::create_tray(TraySpec spec) {
  if (fails("create_tray")) return make_error(failure_text);
  const std::string id = spec.id;
  return add_tray(id, [&]() -> Result<TrayPtr> {
    record("create_tray " + id);
    return TrayPtr(std::make_shared<MemoryTray>(*this, std::move(spec)));
  });
}

bool MemoryApp::end_loop() {
  if (fails("request_exit")) return false;
  exit_requested = exit_code();
  record("request_exit " + std::to_string(exit_code()));
  return true;
}

void MemoryApp::release_backend() { record("release_shell_resources"); }

void MemoryApp::leave_process(int code) { throw std::runtime_error("exit_process " + std::to_string(code)); }

}  // namespace pictavo::shell::memory
