#include "capture/earlier_frames.h"

#include <system_error>

#include "base/utf8_path.h"
#include "capture/frame_files.h"
#include "os/process_info.h"
#include "os/services.h"

namespace pictavo {

void remove_earlier_runs_frames(const std::filesystem::path& folder, std::uint32_t own_process_id) {
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // The entry itself, not what a link points to: a link is skipped.
    std::error_code ignored;
    if (entry->symlink_status(ignored).type() != std::filesystem::file_type::regular) continue;
    auto owner = frame_file_owner(utf8_from_path(entry->path().filename()));
    if (!owner || *owner == own_process_id) continue;
    std::filesystem::remove(entry->path(), ignored);
  }
}

void clear_earlier_runs_frames(shell::App& app) {
  auto cache = app.app_cache_folder();
  if (!cache) return;
  std::uint32_t own = app.get_state<os::Services>().process().process_id();
  app.run_blocking_job([folder = *cache / "frames", own] { remove_earlier_runs_frames(folder, own); });
}

}  // namespace pictavo
