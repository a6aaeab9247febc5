#include "capture/selection.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>

#include "base/pixels.h"
#include "capture/overlay_window.h"
#include "capture/preview.h"
#include "capture/sound_choice.h"
#include "core/settings_access.h"
#include "core/settings_commands.h"
#include "core/window_management.h"

namespace pictavo {

namespace {

// A pause, not a wait for an event: the page reads the command's answer before its overlay
// is asked to close, and the shell reports no delivered answer to wait for.
constexpr auto kFinishDelay = std::chrono::milliseconds(30);

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint32_t>::max() : sum;
}

// The selection out of the frozen monitor, checked against its size.
Result<RgbaImage> crop_selection(const Capture& capture, const RegionRect& rect) {
  if (!capture.image) return make_error("Invalid capture buffer");
  const RgbaImage& image = *capture.image;
  if (saturating_add(rect.x, rect.width) > image.width || saturating_add(rect.y, rect.height) > image.height) {
    return make_error("The selection falls outside the display");
  }
  // Both factors are 32-bit, so width * 4 * height always fits in 64 bits.
  if (std::uint64_t{image.width} * 4 * image.height > image.pixels.size()) return make_error("Invalid capture buffer");
  return crop_rgba(image, rect.x, rect.y, rect.width, rect.height);
}

CaptureInfo capture_info(const Capture& capture, const Settings& settings) {
  return CaptureInfo{
      .image_path = capture.image_path,
      .width = capture.image ? capture.image->width : 0,
      .height = capture.image ? capture.image->height : 0,
      .screen_x = capture.screen_x,
      .screen_y = capture.screen_y,
      .selection_width = settings.selection_width,
      .selection_height = settings.selection_height,
      .language = settings.language,
      .windows = capture.windows,
  };
}

// The selection becomes the preview, with its sound, and its size the next fixed region's.
Status hand_over_selection(shell::App& app, RgbaImage selection, const os::ScreenRect& monitor,
                           const RegionRect& rect) {
  auto path = write_preview_image(app, selection);
  if (!path) return std::move(path).take_error();
  if (Status stored = store_preview(app, std::move(selection), std::move(path).value(), monitor); !stored) {
    return std::move(stored).take_error();
  }
  play_sound_for_capture(app, capture_sound_name(app));
  auto remembered = store_selection_size(app, rect.width, rect.height, SizeSource::drawn);
  if (!remembered) return std::move(remembered).take_error();
  return {};
}

}  // namespace

Result<CaptureInfo> get_capture(shell::App& app) {
  // The capture of the overlay that asks may still be on its way to the frame file.
  if (Status stored = app.get_state<CaptureState>().pending.wait(); !stored) return std::move(stored).take_error();
  auto settings = read_settings(app);
  if (!settings) return std::move(settings).take_error();
  CaptureInfo info;
  {
    auto capture = app.get_state<CaptureState>().lock_to_read();
    if (!capture) return std::move(capture).take_error();
    if (!**capture) return make_error("No active capture");
    info = capture_info(***capture, *settings);
  }
  // Only the overlay page asks; no page will load the frames before this one again.
  let_go_on_worker(app, app.get_state<CaptureState>().loadable.answered(info.image_path));
  return info;
}

Status complete_region(shell::App& app, const RegionRect& rect) {
  if (rect.width < 2 || rect.height < 2) return make_error("The selection is too small");
  RgbaImage selection;
  os::ScreenRect monitor;
  std::shared_ptr<const RgbaImage> claimed;
  {
    // Only the selection is copied out, under the lock.
    auto capture = app.get_state<CaptureState>().lock_to_change();
    if (!capture) return std::move(capture).take_error();
    if (!**capture) return make_error("No active capture");
    Capture& frozen = ***capture;
    // The overlay is closing with its first selection; a later confirm of it changes nothing.
    if (frozen.completed) return {};
    auto cropped = crop_selection(frozen, rect);
    if (!cropped) return std::move(cropped).take_error();
    selection = std::move(cropped).value();
    monitor = os::ScreenRect{frozen.screen_x, frozen.screen_y,
                             static_cast<std::int32_t>(frozen.screen_x + std::int64_t{frozen.image->width}),
                             static_cast<std::int32_t>(frozen.screen_y + std::int64_t{frozen.image->height})};
    frozen.completed = true;
    claimed = frozen.image;
  }
  Status done = hand_over_selection(app, std::move(selection), monitor, rect);
  if (!done) {
    // The overlay stays open: the user may confirm again.
    auto capture = app.get_state<CaptureState>().lock_to_change();
    if (capture && **capture && (***capture).image == claimed) (***capture).completed = false;
    return done;
  }
  app.run_blocking_job([&app] { finish_capture_job(app); });
  return {};
}

void finish_capture_job(shell::App& app) {
  std::this_thread::sleep_for(kFinishDelay);
  close_window_by_label(app, kOverlayLabel);
  Status opened = open_preview_window(app);
  if (opened) return;
  std::fprintf(stderr, "Pictavo preview: %s\n", opened.error().c_str());
  std::fflush(stderr);
  show_main_window(app);
}

}  // namespace pictavo
