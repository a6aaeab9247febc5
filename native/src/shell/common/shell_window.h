#pragma once
// What every backend's window does alike: requests carried out at once on the window's thread
// and posted from any other, close always posted so that listeners may veto it, queries
// answered on the window's thread, and the fan-out of window events to the listeners. The
// backend carries out each request and answers each query with its toolkit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/common/thread_hop.h"
#include "shell/common/window_request.h"
#include "shell/window.h"

namespace pictavo::shell::common {

class ShellWindow : public Window, public std::enable_shared_from_this<ShellWindow> {
 public:
  const std::string& label() const final { return label_; }

  Status minimize() final { return request(Minimize{}); }
  Status restore() final { return request(Restore{}); }
  Status show() final { return request(Show{}); }
  Status hide() final { return request(Hide{}); }
  Status close() override;
  Status focus() final { return request(Focus{}); }
  Status set_topmost(bool on) final { return request(SetTopmost{on}); }
  Status set_taskbar_hidden(bool hidden) final { return request(SetTaskbarHidden{hidden}); }
  Status resize(PhysicalSize inner) final { return request(ResizePhysical{inner}); }
  Status resize(LogicalSize inner) final { return request(ResizeLogical{inner}); }
  Status move_to(PhysicalPosition outer_top_left) final { return request(MoveTo{outer_top_left}); }
  Status set_min_inner_size(LogicalSize min_inner) final { return request(SetMinInnerSize{min_inner}); }

  Result<double> query_scale_factor() final;
  Result<PhysicalPosition> query_outer_position() final;
  Result<PhysicalSize> query_outer_size() final;
  Result<std::optional<MonitorInfo>> query_monitor() final;
  Result<NativeHandle> query_native_handle() final;

  Status eval_page_script(const std::string& script) final { return request(EvalPageScript{script}); }
  void listen_window_events(WindowListener listener) final;

  // The window's thread only from here on.
  virtual bool gone() const = 0;
  // Destroys the window without asking its listeners (the listeners hear it is destroyed).
  virtual void destroy_now() = 0;
  // Asks the listeners; the window stays when one of them vetoes.
  void deliver_close();
  // Tells every listener, in the order they came; returns whether one vetoed a close. A
  // listener that throws is reported and the others still hear.
  bool notify(WindowEventKind kind);

 protected:
  ShellWindow(ThreadHop& thread, std::string label) : thread_(thread), label_(std::move(label)) {}

  // On the window's thread with the window still there; a failure counts only for a request
  // made there.
  virtual Status carry_out(const WindowRequest& request) = 0;
  virtual Result<double> scale_factor_here() = 0;
  virtual Result<PhysicalPosition> outer_position_here() = 0;
  // Unknown unless the backend tells it.
  virtual Result<PhysicalSize> outer_size_here();
  virtual Result<std::optional<MonitorInfo>> monitor_here() = 0;
  virtual Result<NativeHandle> native_handle_here() = 0;

 private:
  Status request(WindowRequest request);
  template <class T, class Query>
  Result<T> query(Query here);

  ThreadHop& thread_;
  std::string label_;
  std::vector<WindowListener> listeners_;
};

}  // namespace pictavo::shell::common
