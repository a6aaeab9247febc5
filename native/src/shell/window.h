#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "base/result.h"

namespace pictavo::shell {

enum class WindowEventKind { close_requested, destroyed, focused, unfocused, moved, resized, other };

// Handed to window listeners on the main thread; veto_close counts only before the listener returns.
class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  void veto_close() { vetoed_ = true; }
  bool close_vetoed() const { return vetoed_; }

 private:
  WindowEventKind kind_;
  bool vetoed_ = false;
};

using WindowListener = std::function<void(WindowEvent&)>;
using NativeHandle = std::uintptr_t;

// One open window. Requests made on the main thread take effect at once; from any other
// thread they are posted in order and not awaited (the result then says only whether the
// request was posted). close() is always posted so that listeners can veto it. A request to
// a window that has gone is dropped. Queries from a worker wait for the main thread's answer.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual Status minimize() = 0;
  virtual Status restore() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status close() = 0;
  virtual Status focus() = 0;
  virtual Status set_topmost(bool on) = 0;
  virtual Status set_taskbar_hidden(bool hidden) = 0;
  virtual Status resize(PhysicalSize inner) = 0;
  virtual Status resize(LogicalSize inner) = 0;
  virtual Status move_to(PhysicalPosition outer_top_left) = 0;
  virtual Status set_min_inner_size(LogicalSize min_inner) = 0;

  virtual Result<double> query_scale_factor() = 0;
  virtual Result<PhysicalPosition> query_outer_position() = 0;
  // The whole window's size, its frame and sizing band included where it has them; an error
  // where the backend does not know it.
  virtual Result<PhysicalSize> query_outer_size() = 0;
  virtual Result<std::optional<MonitorInfo>> query_monitor() = 0;
  virtual Result<NativeHandle> query_native_handle() = 0;

  // Runs a script in the page without waiting for it.
  virtual Status eval_page_script(const std::string& script) = 0;
  virtual void listen_window_events(WindowListener listener) = 0;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace pictavo::shell
