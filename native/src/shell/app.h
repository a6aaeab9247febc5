#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "shell/tray.h"
#include "shell/window.h"
#include "shell/window_options.h"

namespace pictavo::shell {

// The application handle every command body, job and listener is given. Backends (the GTK one,
// the in-memory one of the unit tests) implement the virtual operations; the managed-state
// registry is shared by all of them.
class App {
 public:
  virtual ~App() = default;

  virtual WindowPtr find_window(std::string_view label) = 0;
  virtual Result<WindowPtr> create_window(const WindowSpec& spec) = 0;

  // Returns once these windows, hidden by requests made before the call, are off the screen:
  // the requests carried out by the display and any frame a window manager put around them
  // gone as well. A frame that stays is waited for only so long; the call never hangs on it.
  virtual void wait_until_off_screen(const std::vector<WindowPtr>& windows) = 0;

  // Runs the job on the pool of blocking workers, detached; the caller goes on at once.
  virtual void run_blocking_job(std::function<void()> job) = 0;

  // Makes ready now what the first window with a backdrop (WindowSpec::backdrop) of this size in
  // physical pixels would set up and fault in, and keeps it as a later window's would be kept,
  // let go after a while unused; the web process its page goes in is started soon after. Blocks
  // until done (a job's work); failures are the window's.
  virtual void prepare_backdrop(std::uint32_t width, std::uint32_t height) = 0;

  // Per-user folders joined with the application identifier; not created.
  virtual Result<std::filesystem::path> app_config_folder() = 0;
  virtual Result<std::filesystem::path> app_cache_folder() = 0;

  virtual TrayPtr find_tray(std::string_view id) = 0;
  // A new icon, registered under its id; it stays until the shell's resources are released.
  virtual Result<TrayPtr> create_tray(TraySpec spec) = 0;
  // Menu entries for a tray: checked and made ready for the backend, or the reason they can't be.
  virtual Result<MenuEntry> icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                           std::optional<std::string> accelerator) = 0;
  virtual Result<MenuEntry> menu_separator() = 0;
  virtual Result<Menu> create_menu(std::vector<MenuEntry> entries) = 0;

  // The command line of this run, program path first.
  virtual const std::vector<std::string>& command_line() const = 0;

  // Asks the event loop to end with this code; false when the request could not be posted.
  virtual bool request_exit(int code) = 0;
  virtual void release_shell_resources() = 0;
  [[noreturn]] virtual void exit_process(int code) = 0;

  // One value per type; false when that type was already registered (the old value stays).
  template <class T, class... Args>
  bool register_state(Args&&... args) {
    std::unique_lock lock(states_mutex_);
    auto key = std::type_index(typeid(T));
    if (states_.count(key) != 0) return false;
    states_.emplace(key, std::make_shared<T>(std::forward<Args>(args)...));
    return true;
  }

  // Looking up a type that was never registered is a programming error and stops the program.
  template <class T>
  T& get_state() {
    std::shared_lock lock(states_mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) {
      std::fprintf(stderr, "Pictavo: managed state %s was never registered\n", typeid(T).name());
      std::abort();
    }
    return *static_cast<T*>(it->second.get());
  }

  template <class T>
  bool has_state() {
    std::shared_lock lock(states_mutex_);
    return states_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  std::shared_mutex states_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace pictavo::shell
