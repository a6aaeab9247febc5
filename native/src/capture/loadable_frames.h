#pragma once
// The files of one kind (frames, or previews) that a window's page may still load. A page asks
// for the current record and then loads its file, so a file stays loadable from the moment its
// record is stored until a page has been answered a newer one, or until the window whose page
// was answered it has gone. Safe from any thread; taken with no state lock held.
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/frame_file_hold.h"
#include "shell/app.h"

namespace pictavo {

class LoadableFrames {
 public:
  // A file whose record is about to be stored; added before the record, so that a page answered
  // from the record always finds it here.
  void add(FrameFileHold file);
  // A file whose record could not be stored: no page is answered it. Gives back its hold.
  std::vector<FrameFileHold> withdraw(const FrameFileHold& file);
  // A page was answered `path`: the files stored before it can no longer be asked for. Gives
  // back their holds.
  std::vector<FrameFileHold> answered(const std::filesystem::path& path);
  // The window whose page was answered last has gone, or its page was replaced by a reload: that
  // file and the ones before it go, and so does every file but the newest, which is all a later
  // page can be answered.
  std::vector<FrameFileHold> window_gone();

 private:
  std::mutex mutex_;
  std::vector<FrameFileHold> files_;  // oldest first
  std::weak_ptr<const FrameFile> last_answered_;
};

// A listener for a window whose page loads from `files`: once the window is destroyed, the files
// its page was answered are let go of on a worker.
shell::WindowListener let_go_when_gone(shell::App& app, LoadableFrames& files);

}  // namespace pictavo
