#pragma once
// A frame or preview file on disk for as long as something holds it: a record, or a window
// whose page may still load it. The last holder to let go removes it.
#include <filesystem>
#include <memory>
#include <vector>

#include "shell/app.h"

namespace pictavo {

class FrameFile {
 public:
  explicit FrameFile(std::filesystem::path path) : path_(std::move(path)) {}
  FrameFile(const FrameFile&) = delete;
  FrameFile& operator=(const FrameFile&) = delete;
  // Removes the file; a failure (another program has it open, say) leaves it for the next start.
  ~FrameFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

using FrameFileHold = std::shared_ptr<const FrameFile>;

inline FrameFileHold hold_frame_file(std::filesystem::path path) {
  return std::make_shared<const FrameFile>(std::move(path));
}

// Lets go of the holds on a blocking worker, so that a file removed by it is not removed on
// the caller's (the main) thread. Nothing is queued for no holds.
void let_go_on_worker(shell::App& app, std::vector<FrameFileHold> holds);

}  // namespace pictavo
