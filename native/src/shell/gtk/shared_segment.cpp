#include "shell/gtk/shared_segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace pictavo::shell::gtk {

std::unique_ptr<SharedSegment> SharedSegment::create(std::size_t bytes) {
  std::unique_ptr<SharedSegment> segment(new SharedSegment());
  segment->id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment->id_ < 0) return nullptr;
  void* mapped = shmat(segment->id_, nullptr, 0);
  // Linux lets the server attach a segment marked for removal while this process maps it.
  shmctl(segment->id_, IPC_RMID, nullptr);
  if (mapped == reinterpret_cast<void*>(-1)) return nullptr;
  segment->data_ = static_cast<unsigned char*>(mapped);
  segment->bytes_ = bytes;
  return segment;
}

SharedSegment::~SharedSegment() {
  server_.reset();
  if (data_ != nullptr) shmdt(data_);
}

}  // namespace pictavo::shell::gtk
