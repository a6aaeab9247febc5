#pragma once
// A shared-memory segment of this process that the display server may map as well. It is
// marked for removal as soon as it is made, so it lives exactly as long as something maps it:
// it cannot outlive the program, even one that crashes.
#include <cstddef>
#include <memory>
#include <utility>

#include "shell/gtk/server_attachment.h"

namespace pictavo::shell::gtk {

class SharedSegment {
 public:
  // Null when the system refuses a segment of that size.
  static std::unique_ptr<SharedSegment> create(std::size_t bytes);
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;
  ~SharedSegment();

  int id() const { return id_; }
  unsigned char* data() const { return data_; }
  std::size_t bytes() const { return bytes_; }

  // The server's attachment, once made (main thread): it goes with the segment, before its
  // memory does.
  ServerAttachment* server() const { return server_.get(); }
  void keep_server(std::unique_ptr<ServerAttachment> server) { server_ = std::move(server); }

 private:
  SharedSegment() = default;
  std::unique_ptr<ServerAttachment> server_;
  int id_ = -1;
  unsigned char* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace pictavo::shell::gtk
