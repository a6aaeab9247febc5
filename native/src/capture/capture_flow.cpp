#include "capture/capture_flow.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "capture/capture_preparation.h"
#include "capture/capture_states.h"
#include "capture/frame_files.h"
#include "capture/overlay_window.h"
#include "capture/pointer_monitor.h"
#include "capture/preview.h"
#include "capture/sound_choice.h"
#include "capture/tool_names.h"
#include "capture/window_rects.h"
#include "core/window_management.h"
#include "encode/image_file.h"
#include "os/process_info.h"
#include "os/screen.h"
#include "os/services.h"
#include "os/window_effects.h"

namespace pictavo {

namespace {

// The pause the flow takes after the flush, for the desktop to redraw what our windows covered.
constexpr auto kHideSettle = std::chrono::milliseconds(90);

// Far beyond the slowest capture seen on a loaded machine.
constexpr auto kStuckCapture = std::chrono::seconds(30);

// Posts the hide requests and gives back the windows they went to.
std::vector<shell::WindowPtr> hide_program_windows(shell::App& app, os::WindowEffects& effects) {
  std::vector<shell::WindowPtr> hidden;
  for (const char* label : {"main", "preview", kOverlayLabel}) {
    auto window = app.find_window(label);
    if (!window) continue;
    std::string_view name = label;
    if (name != kOverlayLabel) exclude_from_capture(effects, *window);
    if (name == "main") (void)window->set_taskbar_hidden(true);
    (void)window->minimize();
    (void)window->hide();
    hidden.push_back(std::move(window));
  }
  return hidden;
}

struct FrozenMonitor {
  RgbaImage image;
  os::ScreenRect monitor;
};

Result<FrozenMonitor> freeze_monitor_under_pointer(os::Screen& screen, FrameRecycler& frames) {
  auto monitor = monitor_under_pointer(screen);
  if (!monitor) return std::move(monitor).take_error();
  auto image = screen.copy_area(*monitor, frames.take(frame_bytes(*monitor)));
  if (!image) return std::move(image).take_error();
  return FrozenMonitor{std::move(image).value(), *monitor};
}

// Writes the preview file, then stores the record: on a thread of its own, needing no other.
Status write_and_store_preview(shell::App& app, RgbaImage image, os::ScreenRect monitor) {
  auto path = write_preview_image(app, image);
  if (!path) return std::move(path).take_error();
  return store_preview(app, std::move(image), std::move(path).value(), monitor);
}

Status finish_full_screen(shell::App& app, RgbaImage image, const os::ScreenRect& monitor) {
  if (image.pixels.size() < std::size_t{image.width} * image.height * 4) {
    return make_error("The screen buffer has an invalid size");
  }
  if (app.find_window(kPreviewLabel)) {
    // The open page reloads for a record already stored, and lets go of the files before it.
    if (Status stored = write_and_store_preview(app, std::move(image), monitor); !stored) return stored;
    play_sound_for_capture(app, capture_sound_name(app));
    return open_preview_window(app);
  }
  // A new window shows the picture as it maps, made before the pixels go to the writer. It and
  // its page load while the file is written; the page's get_preview waits for the store, so it
  // is never answered the record before this one.
  std::shared_ptr<const RgbaImage> picture = preview_picture(app, image);
  std::shared_future<Status> stored =
      std::async(std::launch::async, write_and_store_preview, std::ref(app), std::move(image), monitor).share();
  app.get_state<PreviewState>().pending.begin(stored);
  Status opened = open_preview_window(app, monitor, std::move(picture));
  if (Status store = stored.get(); !store) {
    // No preview without its file: the window goes, as if never opened.
    if (opened) close_window_by_label(app, kPreviewLabel);
    // A later preview's page is not answered this failure.
    app.get_state<PreviewState>().pending.begin({});
    return store;
  }
  play_sound_for_capture(app, capture_sound_name(app));
  return opened;
}

// Writes the frame file, then stores the capture: on a thread of its own, needing no other.
// A file that is not stored goes again, partly written or not.
Status write_and_store(shell::App& app, std::shared_ptr<const RgbaImage> image, std::filesystem::path path,
                       std::vector<WindowRect> windows, os::ScreenRect monitor) {
  auto& state = app.get_state<CaptureState>();
  FrameFileHold file = hold_frame_file(path);
  if (Status written = write_image_file(*image, path, ImageFormat::bmp); !written) return written;
  state.loadable.add(file);
  std::optional<Capture> replaced;
  {
    auto capture = state.lock_to_change();
    if (!capture) {
      (void)state.loadable.withdraw(file);
      return std::move(capture).take_error();
    }
    replaced = std::exchange(**capture, Capture{std::move(image), std::move(path), std::move(windows), monitor.left,
                                                monitor.top, std::move(file)});
  }
  // The overlay's page waits for this store: the replaced frame's file is removed elsewhere.
  if (replaced && replaced->file) let_go_on_worker(app, {std::move(replaced->file)});
  return {};
}

Status freeze_behind_overlay(shell::App& app, const std::string& tool, FrozenMonitor frozen,
                             std::vector<WindowRect> windows) {
  auto folder = ensure_frames_folder(app);
  if (!folder) return std::move(folder).take_error();
  std::filesystem::path path =
      *folder / frame_file_name(app.get_state<os::Services>().process().process_id(), "capture", "bmp");
  // Its pixels serve a later capture once this record and the overlay have let go of them.
  auto image = app.get_state<CaptureState>().frames->share(std::move(frozen.image));
  // The file is written while the overlay opens over the same pixels; the overlay's page waits
  // for the store before it asks for the file.
  std::shared_future<Status> stored = std::async(std::launch::async, write_and_store, std::ref(app), image,
                                                 std::move(path), std::move(windows), frozen.monitor)
                                          .share();
  app.get_state<CaptureState>().pending.begin(stored);
  Status opened = open_overlay_window(app, tool, frozen.monitor, image);
  Status store = stored.get();
  if (!store) {
    // The overlay has nothing to show but the error its page got: it goes, as if never opened.
    if (opened) close_window_by_label(app, kOverlayLabel);
    return store;
  }
  return opened;
}

}  // namespace

Status start_tool(shell::App& app, const std::string& mode) {
  if (!is_tool_name(mode)) return make_error("Unknown tool");
  launch_tool(app, mode);
  return {};
}

void launch_tool(shell::App& app, std::string tool) {
  // A request while a capture is still on its way to its overlay or preview is dropped: a double
  // press gives one capture, and a flood of requests never queues jobs or stacks overlays. A
  // capture that has not got there long after cannot hold every later one back.
  std::atomic<std::int64_t>& since = app.get_state<CaptureState>().under_way_since;
  const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::int64_t started = since.load();
  do {
    if (started != 0 && now - started < std::chrono::nanoseconds(kStuckCapture).count()) return;
  } while (!since.compare_exchange_weak(started, now));
  app.run_blocking_job([&app, &since, tool = std::move(tool), now] {
    run_tool_job(app, tool);
    // Only its own turn: one taken over from it as stuck stays.
    std::int64_t mine = now;
    (void)since.compare_exchange_strong(mine, 0);
  });
}

void run_tool_job(shell::App& app, const std::string& tool) {
  Status status = capture_for_tool(app, tool);
  if (status) return;
  std::fprintf(stderr, "Pictavo: %s\n", status.error().c_str());
  std::fflush(stderr);
  show_main_window(app);
}

Status capture_for_tool(shell::App& app, const std::string& tool) {
  auto& services = app.get_state<os::Services>();
  std::vector<shell::WindowPtr> hidden = hide_program_windows(app, services.window_effects());
  // The pause is for the desktop to redraw what they covered: it starts once they are gone.
  if (!hidden.empty()) app.wait_until_off_screen(hidden);
  os::Screen& screen = services.screen();
  screen.flush_composition();
  const auto settled = std::chrono::steady_clock::now() + kHideSettle;
  // After an idle spell the memory a capture writes into was let go: made again in the pause, it
  // costs the capture nothing it would not wait for anyway.
  prepare_capture(app);
  std::this_thread::sleep_until(settled);

  auto frozen = freeze_monitor_under_pointer(screen, *app.get_state<CaptureState>().frames);
  if (!frozen) return std::move(frozen).take_error();
  // Built for every tool; the full-screen tool has no use for it.
  std::vector<WindowRect> windows = clip_window_rects(screen.list_windows(), frozen->monitor);

  if (tool == kFullScreenTool) return finish_full_screen(app, std::move(frozen->image), frozen->monitor);
  return freeze_behind_overlay(app, tool, std::move(frozen).value(), std::move(windows));
}

}  // namespace pictavo
