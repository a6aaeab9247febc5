#pragma once
// The X11 screen service. It keeps one connection of its own, used by one caller at a time,
// so capture jobs on any worker may share it.
#include <memory>
#include <mutex>

#include "os/screen.h"

namespace pictavo::os {

enum class X11CopyMethod {
  best,       // shared memory where the server offers it, else a plain image request
  shm,        // shared memory only (fails where the server cannot share it)
  get_image,  // the image travels through the connection
};

class X11Screen : public Screen {
 public:
  explicit X11Screen(X11CopyMethod method = X11CopyMethod::best);
  ~X11Screen() override;
  X11Screen(const X11Screen&) = delete;
  X11Screen& operator=(const X11Screen&) = delete;

  Result<ScreenPoint> pointer_position() override;
  Result<ScreenRect> monitor_at(ScreenPoint point) override;
  Result<RgbaImage> copy_area(const ScreenRect& area, std::vector<std::uint8_t> into) override;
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
};

}  // namespace pictavo::os
