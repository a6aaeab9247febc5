#pragma once
// The frame and preview files that earlier runs left in the frames folder: their names carry
// another process id, and no window of this run can ask for them.
#include <cstdint>
#include <filesystem>

#include "shell/app.h"

namespace pictavo {

// Removes from `folder` the regular files named as the program names its frames and previews
// whose process id is not `own_process_id`. Nothing else goes: no other name, no link (nor what
// it points to), no folder, nothing below `folder`, nothing at all when `folder` is itself a
// link. Failures are ignored.
void remove_earlier_runs_frames(const std::filesystem::path& folder, std::uint32_t own_process_id);

// The same for the frames folder of the cache folder, on a blocking worker.
void clear_earlier_runs_frames(shell::App& app);

}  // namespace pictavo
