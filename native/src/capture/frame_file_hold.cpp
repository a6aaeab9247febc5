#include "capture/frame_file_hold.h"

#include <system_error>
#include <utility>

namespace pictavo {

FrameFile::~FrameFile() {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void let_go_on_worker(shell::App& app, std::vector<FrameFileHold> holds) {
  if (holds.empty()) return;
  app.run_blocking_job([holds = std::move(holds)]() mutable { holds.clear(); });
}

}  // namespace pictavo
