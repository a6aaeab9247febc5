#include "capture/loadable_frames.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pictavo {

namespace {

// Moves the first `count` holds out of `files`.
std::vector<FrameFileHold> take_front(std::vector<FrameFileHold>& files, std::ptrdiff_t count) {
  std::vector<FrameFileHold> taken(std::make_move_iterator(files.begin()),
                                   std::make_move_iterator(files.begin() + count));
  files.erase(files.begin(), files.begin() + count);
  return taken;
}

}  // namespace

void LoadableFrames::add(FrameFileHold file) {
  std::lock_guard lock(mutex_);
  files_.push_back(std::move(file));
}

std::vector<FrameFileHold> LoadableFrames::withdraw(const FrameFileHold& file) {
  std::lock_guard lock(mutex_);
  std::vector<FrameFileHold> taken;
  auto found = std::find(files_.begin(), files_.end(), file);
  if (found == files_.end()) return taken;
  taken.push_back(std::move(*found));
  files_.erase(found);
  return taken;
}

std::vector<FrameFileHold> LoadableFrames::answered(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(files_.begin(), files_.end(), [&](const FrameFileHold& f) { return f->path() == path; });
  if (found == files_.end()) return {};
  last_answered_ = *found;
  return take_front(files_, found - files_.begin());
}

std::vector<FrameFileHold> LoadableFrames::window_gone() {
  std::lock_guard lock(mutex_);
  // Pages are answered the newest record only: of the files no open page was answered, only the
  // newest can still be asked for, also when the window went before its page asked at all.
  std::ptrdiff_t done = files_.empty() ? 0 : static_cast<std::ptrdiff_t>(files_.size()) - 1;
  FrameFileHold last = last_answered_.lock();
  last_answered_.reset();
  if (last) {
    auto found = std::find(files_.begin(), files_.end(), last);
    if (found != files_.end()) done = std::max(done, found - files_.begin() + 1);
  }
  return take_front(files_, done);
}

shell::WindowListener let_go_when_gone(shell::App& app, LoadableFrames& files) {
  return [&app, &files](shell::WindowEvent& event) {
    if (event.kind() == shell::WindowEventKind::destroyed) let_go_on_worker(app, files.window_gone());
  };
}

}  // namespace pictavo
