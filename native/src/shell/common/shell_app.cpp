/*
 * Keeps windows by label and tray icons by id, each map behind its own mutex. It checks labels and
 * ids before a backend's `make` builds the object, and drops a window when it reports its
 * destruction. It records the exit code before the loop is asked to end. On shutdown it tears down
 * in a fixed order on the app's thread: windows first, then tray icons, then backend resources.
 */
#include "shell/common/shell_app.h"

#include <cstdio>
#include <cstdlib>

namespace pictavo::shell::common {

WindowPtr ShellApp::find_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

Result<WindowPtr> ShellApp::add_window(const WindowSpec& spec,
                                       const std::function<Result<std::shared_ptr<ShellWindow>>()>& make) {
  if (spec.label.empty()) return make_error("A window needs a label");
  if (find_window(spec.label)) return make_error("A window labelled " + spec.label + " already exists");
  // make runs without windows_mutex_ held, so building the window may itself call find_window.
  auto created = make();
  if (!created) return std::move(created).take_error();
  std::lock_guard lock(windows_mutex_);
  windows_[spec.label] = *created;
  return WindowPtr(*created);
}

// The window is removed only if it is still the one stored. A late report from an old window
// cannot drop a newer window kept under the same label.
void ShellApp::forget_window(const std::string& label, const ShellWindow* window) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  if (it != windows_.end() && it->second.get() == window) windows_.erase(it);
}

TrayPtr ShellApp::find_tray(std::string_view id) {
  std::lock_guard lock(trays_mutex_);
  auto it = trays_.find(id);
  return it == trays_.end() ? nullptr : it->second;
}

Result<TrayPtr> ShellApp::add_tray(const std::string& id, const std::function<Result<TrayPtr>()>& make) {
  if (find_tray(id)) return make_error("A tray icon with the id " + id + " already exists");
  auto created = make();
  if (!created) return std::move(created).take_error();
  std::lock_guard lock(trays_mutex_);
  trays_[id] = *created;
  return *created;
}

bool ShellApp::holds_tray() {
  std::lock_guard lock(trays_mutex_);
  return !trays_.empty();
}

// The code is stored first, so it is set even when the request cannot be posted.
bool ShellApp::request_exit(int code) {
  exit_code_ = code;
  return end_loop();
}

void ShellApp::release_shell_resources() {
  // call waits for the teardown on the app's thread, within the thread's call bound.
  thread().call([this] {
    std::map<std::string, std::shared_ptr<ShellWindow>, std::less<>> windows;
    {
      std::lock_guard lock(windows_mutex_);
      // A copy, not the map itself. destroy_now is followed by forget_window, which takes
      // windows_mutex_ and erases from windows_.
      windows = windows_;
    }
    for (auto& [label, window] : windows) window->destroy_now();
    std::map<std::string, TrayPtr, std::less<>> trays;
    {
      std::lock_guard lock(trays_mutex_);
      // Swapped out under the lock, then released outside it.
      trays.swap(trays_);
    }
    trays.clear();  // each icon leaves the tray as it goes, unless someone still holds it
    release_backend();
  });
}

void ShellApp::exit_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Workers are detached and may still run; leave without running static destructors under them.
  leave_process(code);
  std::abort();  // not reached
}

}  // namespace pictavo::shell::common
