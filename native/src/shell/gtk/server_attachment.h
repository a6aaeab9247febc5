#pragma once
// The display server's attachment of one of our shared segments, on the toolkit's connection.
// It lasts as long as the segment, not as long as one window that shows it: a server that maps
// the segment afresh for each window faults the whole mapping in again each time.
#include <memory>

struct _XDisplay;

namespace pictavo::shell::gtk {

class SharedSegment;

class ServerAttachment {
 public:
  // Main thread. Null when the server cannot map the segment (one on another machine).
  static std::unique_ptr<ServerAttachment> attach(_XDisplay* display, const SharedSegment& segment);
  ServerAttachment(const ServerAttachment&) = delete;
  ServerAttachment& operator=(const ServerAttachment&) = delete;
  // Detaches at once on the main thread; from any other, the detach is posted to it.
  ~ServerAttachment();

  _XDisplay* display() const { return display_; }
  // The segment's id on the server, for its shared pixmaps.
  unsigned long id() const { return id_; }

 private:
  ServerAttachment(_XDisplay* display, unsigned long id) : display_(display), id_(id) {}
  _XDisplay* display_;
  unsigned long id_;
};

// Main thread: the segment's attachment on `display`, made now when it has none there; null when
// the server cannot map it.
ServerAttachment* attached_segment(_XDisplay* display, SharedSegment& segment);

}  // namespace pictavo::shell::gtk
