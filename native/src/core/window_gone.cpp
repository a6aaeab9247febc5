#include "core/window_gone.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace pictavo {

namespace {

struct GoneSignal {
  std::mutex mutex;
  std::condition_variable changed;
  bool gone = false;
};

}  // namespace

bool close_and_wait_until_gone(shell::App& app, std::string_view label, std::chrono::milliseconds limit) {
  auto window = app.find_window(label);
  if (!window) return true;
  auto signal = std::make_shared<GoneSignal>();
  // Listening is posted ahead of the close, so the listener is in place when the close lands.
  window->listen_window_events([signal](shell::WindowEvent& event) {
    if (event.kind() != shell::WindowEventKind::destroyed) return;
    {
      std::lock_guard lock(signal->mutex);
      signal->gone = true;
    }
    signal->changed.notify_all();
  });
  if (window->close()) {
    std::unique_lock lock(signal->mutex);
    if (signal->changed.wait_for(lock, limit, [&] { return signal->gone; })) return true;
  }
  // A window destroyed before the listener was in place leaves its label free all the same.
  return !app.find_window(label);
}

}  // namespace pictavo
