#pragma once
// The display server's attachment of one of our shared segments, on the toolkit's connection.
// It lasts as long as the segment, not as long as one window that shows it: a server that maps
// the segment afresh for each window faults the whole mapping in again each time.
#include <memory>

// Xlib's display, declared as Xlib declares it, so that includers are spared its macros.
typedef struct _XDisplay Display;  // NOLINT(modernize-use-using,bugprone-reserved-identifier): Xlib's own

namespace pictavo::shell::gtk {

class SharedSegment;

class ServerAttachment {
 public:
  // Main thread. Null when the server cannot map the segment (one on another machine).
  static std::unique_ptr<ServerAttachment> attach(Display* display, const SharedSegment& segment);
  ServerAttachment(const ServerAttachment&) = delete;
  ServerAttachment& operator=(const ServerAttachment&) = delete;
  // Detaches at once on the main thread; from any other, the detach is posted to it.
  ~ServerAttachment();

  Display* display() const { return display_; }
  // The segment's id on the server, for its shared pixmaps.
  unsigned long id() const { return id_; }

 private:
  ServerAttachment(Display* display, unsigned long id) : display_(display), id_(id) {}
  Display* display_;
  unsigned long id_;
};

// Main thread: the segment's attachment on `display`, made now when it has none there; null when
// the server cannot map it.
ServerAttachment* attached_segment(Display* display, SharedSegment& segment);

}  // namespace pictavo::shell::gtk
