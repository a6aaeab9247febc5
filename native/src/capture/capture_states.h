#pragma once
// The two records a capture leaves behind: the frozen monitor behind the overlay and the
// finished image waiting to be saved. Each state holds at most one and is never emptied; their
// files stay on disk only while a record or a window can still ask for them.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/frame_recycler.h"
#include "base/guarded.h"
#include "base/rgba_image.h"
#include "capture/frame_file_hold.h"
#include "capture/loadable_frames.h"
#include "capture/pending_capture.h"
#include "os/screen.h"

namespace pictavo {

// One window offered to the overlay page, clipped to the captured monitor.
struct WindowRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string title;

  bool operator==(const WindowRect&) const = default;
};

// The frozen monitor: its image (the monitor's size in physical pixels, alpha 255 everywhere),
// shared with the overlay window that shows it and never changed.
struct Capture {
  std::shared_ptr<const RgbaImage> image;
  std::filesystem::path image_path;  // the temporary BMP with the same image
  std::vector<WindowRect> windows;   // topmost first
  std::int32_t screen_x = 0;         // the monitor's top-left corner on the virtual screen
  std::int32_t screen_y = 0;
  FrameFileHold file;  // keeps image_path on disk while this is the capture in use
  // Its overlay has handed back a selection: a double click or a burst of confirms completes
  // the capture once.
  bool completed = false;
};

// Saving reads the pixels, never the file; the file stays only while a preview window may load
// it (PreviewState::loadable), not for as long as the record.
struct Preview {
  RgbaImage image;
  std::filesystem::path image_path;       // the preview PNG written for these pixels
  std::optional<os::ScreenRect> monitor;  // where it was captured; the preview opens there
};

inline constexpr LockTexts kCaptureLockTexts{"Capture is locked", "Capture is locked"};
inline constexpr LockTexts kPreviewLockTexts{"Preview is locked", "Preview is locked"};

struct CaptureState : Guarded<std::optional<Capture>> {
  CaptureState() : Guarded(std::nullopt, kCaptureLockTexts) {}
  PendingCapture pending;
  std::shared_ptr<FrameRecycler> frames = FrameRecycler::make();
  LoadableFrames loadable;  // frame files an overlay page may still load
  // When the capture under way was asked for (steady-clock nanoseconds; 0 when none), from a
  // tool's request until its overlay or preview is up: one capture at a time.
  std::atomic<std::int64_t> under_way_since{0};
};

struct PreviewState : Guarded<std::optional<Preview>> {
  PreviewState() : Guarded(std::nullopt, kPreviewLockTexts) {}
  LoadableFrames loadable;  // preview files a preview page may still load
  PendingCapture pending;   // the full screen capture's file and record, while its window opens
};

}  // namespace pictavo
