#pragma once
// The finished capture waiting to be saved: its PNG in the frames folder, the "preview"
// window that shows it and the command that describes it to that page.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/rgba_image.h"
#include "os/screen.h"
#include "shell/app.h"

namespace pictavo {

inline constexpr const char* kPreviewLabel = "preview";

// Writes "preview-<pid>-<ns>.png" in the frames folder; PreviewState is not touched.
Result<std::filesystem::path> write_preview_image(shell::App& app, const RgbaImage& image);

// Replaces the record in PreviewState; fails only on a broken lock.
Status store_preview(shell::App& app, RgbaImage image, std::filesystem::path image_path,
                     std::optional<os::ScreenRect> monitor);

// Creates the window centred on the monitor of the capture, or reloads, shows, restores and
// focuses the open one (moved over to that monitor when it lies on another).
Status open_preview_window(shell::App& app);
// The same for a capture of `monitor` whose record may not be stored yet; a new window shows
// `picture` (from preview_picture, or none) until its page has drawn.
Status open_preview_window(shell::App& app, std::optional<os::ScreenRect> monitor,
                           std::shared_ptr<const RgbaImage> picture);

// What a new preview window of `image` shows as it maps: the picture where its page fits it.
std::shared_ptr<const RgbaImage> preview_picture(shell::App& app, const RgbaImage& image);

// What the preview page shows: the record with the live settings.
struct PreviewInfo {
  std::filesystem::path image_path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string format;
  std::filesystem::path save_directory;
  std::string language;
};

Result<PreviewInfo> get_preview(shell::App& app);

}  // namespace pictavo
