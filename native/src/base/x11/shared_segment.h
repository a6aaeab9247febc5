#pragma once
// A shared-memory segment of this process that the X server may map as well (MIT-SHM), and the
// server's attachment of it. Both Linux backends share pixels with the server this way: the
// capture reads the screen into one, the window shell shows the frozen screen from one.
#include <cstddef>
#include <memory>

#include "base/result.h"

// Xlib's display, declared as Xlib declares it, so that includers are spared its macros.
typedef struct _XDisplay Display;  // NOLINT(modernize-use-using,bugprone-reserved-identifier): Xlib's own

namespace pictavo::x11 {

class SharedSegment;

// The server's mapping of a segment on one connection. Who may send on that connection, and
// when its requests go out, is the connection's owner's business: `detach` sends the detach
// when the attachment goes.
class ServerAttachment {
 public:
  using Detach = void (*)(Display* display, unsigned long id);
  // Once the owner's trap has seen the server take the attach that `send_attach` sent.
  ServerAttachment(Display* display, unsigned long id, Detach detach) : display_(display), id_(id), detach_(detach) {}
  ServerAttachment(const ServerAttachment&) = delete;
  ServerAttachment& operator=(const ServerAttachment&) = delete;
  ~ServerAttachment() { detach_(display_, id_); }

  Display* display() const { return display_; }
  // The segment's id on the server, for its shared images and pixmaps.
  unsigned long id() const { return id_; }

 private:
  Display* display_;
  unsigned long id_;
  Detach detach_;
};

// Asks the server to map the segment and answers the id it will have there; 0 when nothing was
// sent (a display without the extension). Whether the server took it shows only after a round
// trip, so the caller sends it inside its own error trap.
unsigned long send_attach(Display* display, const SharedSegment& segment);
// Asks the server to let go of its mapping; the caller decides when the request goes out.
void send_detach(Display* display, unsigned long id);

class SharedSegment {
 public:
  // When the system removes the segment. Marked for removal, it lives exactly as long as
  // something maps it: it cannot outlive the program, even one that crashes. Linux lets the
  // server attach a segment marked so while this process maps it.
  enum class Removal {
    at_once,      // as soon as it is made
    when_marked,  // at mark_for_removal(), or when it goes
  };

  // The segment mapped here; the system's reason when it refuses one of that size.
  static Result<std::unique_ptr<SharedSegment>> create(std::size_t bytes, Removal removal);
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;
  // The server's attachment goes first, then this process's mapping.
  ~SharedSegment();

  int id() const { return id_; }
  unsigned char* data() const { return data_; }
  std::size_t bytes() const { return bytes_; }
  void mark_for_removal();

  // The server's attachment, once made: it goes with the segment, before its memory does.
  ServerAttachment* server() const { return server_.get(); }
  void keep_server(std::unique_ptr<ServerAttachment> server) { server_ = std::move(server); }

 private:
  SharedSegment() = default;
  std::unique_ptr<ServerAttachment> server_;
  int id_ = -1;
  unsigned char* data_ = nullptr;
  std::size_t bytes_ = 0;
  bool marked_ = false;
};

}  // namespace pictavo::x11
