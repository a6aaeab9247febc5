#include "base/x11/shared_segment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <utility>

#include "base/os_error_text.h"

namespace pictavo::x11 {

unsigned long send_attach(Display* display, const SharedSegment& segment) {
  XShmSegmentInfo info{0, segment.id(), reinterpret_cast<char*>(segment.data()), False};
  if (!XShmAttach(display, &info)) return 0;
  return info.shmseg;
}

void send_detach(Display* display, unsigned long id) {
  XShmSegmentInfo info{id, -1, nullptr, False};
  XShmDetach(display, &info);
}

Result<std::unique_ptr<SharedSegment>> SharedSegment::create(std::size_t bytes, Removal removal) {
  std::unique_ptr<SharedSegment> segment(new SharedSegment());
  segment->id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->id_ < 0) return make_error(errno_text(errno));
  void* mapped = shmat(segment->id_, nullptr, 0);
  int mapping_error = errno;
  if (removal == Removal::at_once) segment->mark_for_removal();
  if (mapped == reinterpret_cast<void*>(-1)) return make_error(errno_text(mapping_error));
  segment->data_ = static_cast<unsigned char*>(mapped);
  segment->bytes_ = bytes;
  return segment;
}

void SharedSegment::mark_for_removal() {
  if (marked_ || id_ < 0) return;
  shmctl(id_, IPC_RMID, nullptr);
  marked_ = true;
}

SharedSegment::~SharedSegment() {
  server_.reset();
  if (data_ != nullptr) shmdt(data_);
  mark_for_removal();
}

}  // namespace pictavo::x11
