#pragma once
// The overlay page's two commands: it fetches the frozen monitor, and hands back the
// rectangle the user chose, which becomes the preview.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/capture_states.h"
#include "core/region_rect.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

// What the overlay page is given: the frozen monitor with the live selection size and language.
struct CaptureInfo {
  std::filesystem::path image_path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t screen_x = 0;
  std::int32_t screen_y = 0;
  std::uint32_t selection_width = 0;
  std::uint32_t selection_height = 0;
  std::string language;
  std::vector<WindowRect> windows;
};

Result<CaptureInfo> get_capture(shell::App& app);
Status complete_region(shell::App& app, const RegionRect& rect);

// After a completed selection: closes the overlay and opens the preview window.
void finish_capture_job(shell::App& app);

}  // namespace pictavo
