/*
 * Extends AppFixture with the capture and preview states and a bundle of fake OS services, and
 * gives tests ways to read, seed and break those states. Reads and writes go through each state's
 * lock_to_read and lock_to_change, the same locks the commands use. break_lock throws while a
 * change lock is held, which the commands afterwards report as locked. files_in lists a folder in
 * sorted order.
 */
#pragma once
// The in-memory app with the capture states and the fake OS services.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_states.h"
#include "core/test_support.h"
#include "os/fake_services.h"

namespace pictavo::testing {

struct CaptureFixture : AppFixture {
  FakeServices fakes;
  // These copy the fakes' pointers so tests can arrange answers and read what was recorded.
  std::shared_ptr<FakeScreen> screen = fakes.screen;
  std::shared_ptr<FakeSound> sound = fakes.sound;
  std::shared_ptr<FakeDialogs> dialogs = fakes.dialogs;
  std::shared_ptr<FakeDesktop> desktop = fakes.desktop;
  std::filesystem::path frames = dir.path() / "cache" / "frames";

  explicit CaptureFixture(Settings settings = default_settings()) : AppFixture(std::move(settings)) {
    // Default save paths land inside the fixture's own folder.
    desktop->pictures = dir.path() / "Pictures";
    app.register_state<CaptureState>();
    app.register_state<PreviewState>();
    app.register_state<os::Services>(fakes.bundle());
  }

  std::optional<Capture> capture() {
    auto lock = app.get_state<CaptureState>().lock_to_read();
    return **lock;
  }
  std::optional<Preview> preview() {
    auto lock = app.get_state<PreviewState>().lock_to_read();
    return **lock;
  }
  // A capture of w x h whose pixel (x, y) is (x, y, x ^ y, 255).
  void store_capture(std::uint32_t width, std::uint32_t height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        // Coordinates are cast to bytes, so they wrap past 255: in a 400-wide capture, x counts up
        // from 0 again at column 256.
        image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                                 static_cast<std::uint8_t>(x ^ y), 255});
      }
    }
    Capture capture;
    capture.image = std::make_shared<const RgbaImage>(std::move(image));
    capture.image_path = frames / "capture-1-2.bmp";
    auto lock = app.get_state<CaptureState>().lock_to_change();
    **lock = std::move(capture);
  }
  void store_preview_image(std::uint32_t width, std::uint32_t height) {
    Preview preview;
    preview.image.width = width;
    preview.image.height = height;
    // Four bytes per pixel, all set to 200. The size_t cast keeps width * height from overflowing
    // 32 bits.
    preview.image.pixels.assign(std::size_t{width} * height * 4, 200);
    preview.image_path = frames / "preview-1-2.png";
    auto lock = app.get_state<PreviewState>().lock_to_change();
    **lock = std::move(preview);
  }
  template <class State>
  void break_lock() {
    try {
      auto lock = app.get_state<State>().lock_to_change();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }
  std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) out.push_back(entry.path());
    // Sorted so results don't depend on directory order. A missing folder gives an empty list,
    // since the error code is ignored.
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace pictavo::testing
