#pragma once
// The X11 screen service. It keeps one connection of its own, used by one caller at a time,
// so capture jobs on any worker may share it.
#include <chrono>
#include <memory>
#include <mutex>

#include "base/idle_timer.h"
#include "base/spare_buffer.h"
#include "os/screen.h"

namespace pictavo::os {

enum class X11CopyMethod {
  best,       // shared memory where the server offers it, else a plain image request
  shm,        // shared memory only (fails where the server cannot share it)
  get_image,  // the image travels through the connection
};

class X11Screen : public Screen {
 public:
  // `keep`: how long the shared segment of the copies waits unused before it is let go.
  explicit X11Screen(X11CopyMethod method = X11CopyMethod::best, std::chrono::milliseconds keep = kSpareKeep);
  ~X11Screen() override;
  X11Screen(const X11Screen&) = delete;
  X11Screen& operator=(const X11Screen&) = delete;

  Result<ScreenPoint> pointer_position() override;
  Result<ScreenRect> monitor_at(ScreenPoint point) override;
  Result<RgbaImage> copy_area(const ScreenRect& area, std::vector<std::uint8_t> into) override;
  // The shared segment of copies of that size: made, attached by the server, and written once
  // by each side. Nothing for a copy through the connection.
  void prepare_copy(const ScreenRect& area) override;
  std::vector<ListedWindow> list_windows() override;
  void flush_composition() override;

  // Whether the last copy went through shared memory.
  bool last_copy_used_shm();

  struct Connection;

 private:
  std::mutex mutex_;
  X11CopyMethod method_;
  std::unique_ptr<Connection> connection_;  // opened on first use
  bool last_copy_used_shm_ = false;
  std::chrono::steady_clock::time_point segment_used_at_{};
  // Lets the segment go once unused for its time; last, so that it stops before the rest goes.
  IdleTimer segment_idle_;

  void let_go_of_unused_segment();
};

}  // namespace pictavo::os
