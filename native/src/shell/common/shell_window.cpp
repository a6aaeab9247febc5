/*
 * Routes each window request, close and query to the window's thread, keeping the window alive via
 * shared_from_this while posted work waits. A request made on that thread returns the backend's
 * own status. One posted from elsewhere succeeds once posted, and its outcome is dropped. Queries
 * wait through the thread's call and answer with an error once the window is gone. Close goes
 * through the listeners, and any one of them can keep the window.
 */
#include "shell/common/shell_window.h"

#include <cstdio>
#include <exception>

namespace pictavo::shell::common {
namespace {

Error gone_error() { return make_error("The window has been closed"); }

}  // namespace

Status ShellWindow::request(WindowRequest request) {
  if (thread_.is_current()) {
    if (gone()) return gone_error();
    return carry_out(request);
  }
  // The captured shared pointer keeps the window alive until the posted work has run.
  const bool posted = thread_.post([self = shared_from_this(), request = std::move(request)] {
    if (!self->gone()) (void)self->carry_out(request);  // nobody waits for the answer
  });
  if (!posted) return make_error("The request cannot be posted to the window " + label_);
  return {};
}

Status ShellWindow::close() {
  // Always posted, so that listeners see it from the loop and may keep the window.
  if (!thread_.post([self = shared_from_this()] { self->deliver_close(); })) {
    return make_error("The request cannot be posted to the window " + label_);
  }
  return {};
}

template <class T, class Query>
Result<T> ShellWindow::query(Query here) {
  // If the thread does not start the query within its call bound, the Result carries the
  // unanswered-call error instead.
  return thread_.call([self = shared_from_this(), here]() -> Result<T> {
    if (self->gone()) return gone_error();
    // here is a pointer to one of the *_here members, called on this window.
    return ((*self).*here)();
  });
}

Result<double> ShellWindow::query_scale_factor() { return query<double>(&ShellWindow::scale_factor_here); }

Result<PhysicalPosition> ShellWindow::query_outer_position() {
  return query<PhysicalPosition>(&ShellWindow::outer_position_here);
}

Result<PhysicalSize> ShellWindow::query_outer_size() { return query<PhysicalSize>(&ShellWindow::outer_size_here); }

// Default for backends that do not override it: every query_outer_size then fails with this error.
Result<PhysicalSize> ShellWindow::outer_size_here() { return make_error("The window's outer size is not known"); }

Result<std::optional<MonitorInfo>> ShellWindow::query_monitor() {
  return query<std::optional<MonitorInfo>>(&ShellWindow::monitor_here);
}

Result<NativeHandle> ShellWindow::query_native_handle() {
  return query<NativeHandle>(&ShellWindow::native_handle_here);
}

void ShellWindow::listen_window_events(WindowListener listener) {
  if (thread_.is_current()) {
    listeners_.push_back(std::move(listener));
    return;
  }
  // Off the thread, the listener is added only when the posted work runs. Events delivered before
  // then do not reach it.
  thread_.post([self = shared_from_this(), listener = std::move(listener)]() mutable {
    self->listeners_.push_back(std::move(listener));
  });
}

void ShellWindow::deliver_close() {
  if (gone()) return;
  // A veto stops here and the window stays. Otherwise it is destroyed without asking again.
  if (notify(WindowEventKind::close_requested)) return;
  destroy_now();
}

bool ShellWindow::notify(WindowEventKind kind) {
  WindowEvent event(kind);
  // Iterating over a copy means listeners added during delivery do not hear this event, and the
  // loop is not invalidated.
  auto listeners = listeners_;  // a listener may add listeners
  for (auto& listener : listeners) {
    try {
      listener(event);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Pictavo: a window listener failed: %s\n", error.what());
    }
  }
  // Read after every listener has heard. One veto anywhere is enough, and later listeners still
  // hear the event.
  return event.close_vetoed();
}

}  // namespace pictavo::shell::common
