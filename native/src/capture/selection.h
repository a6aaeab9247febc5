#pragma once
// The overlay page's two commands: it fetches the frozen monitor, and hands back the
// rectangle the user chose, which becomes the preview.
#include <string>

#include "base/result.h"
#include "capture/capture_states.h"
#include "core/command_table.h"
#include "core/region_rect.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

Result<JsonText> get_capture(shell::App& app);
Result<JsonText> complete_region(shell::App& app, const RegionRect& rect);

// After a completed selection: closes the overlay and opens the preview window.
void finish_capture_job(shell::App& app);

// Compact JSON with the keys in page order.
std::string serialize_capture_info(const Capture& capture, const Settings& settings);

}  // namespace pictavo
