#pragma once
// The errors of a connection of our own, kept from Xlib's process-wide error handler. That
// handler belongs to whoever set it last, and the toolkit sets it around each of its own traps,
// so a handler of ours would not stay; a connection's own error hook does.
#include <string>

// Xlib's display, declared as Xlib declares it, so that includers are spared its macros.
typedef struct _XDisplay Display;  // NOLINT(modernize-use-using,bugprone-reserved-identifier): Xlib's own

namespace pictavo::os {

// Every error of this display, core and extension alike, from now until it is closed, goes to
// the trap open at the time, or nowhere. Call it after the extensions are set up, so that none
// of them replaces the hook afterwards; false when the display cannot take the hook's record.
bool keep_own_errors(Display* display);

struct ErrorRecord;

// Collects the errors of the requests made while it lives on a display that keeps its own
// errors; error() syncs first, so that the replies of everything asked so far have arrived.
class ScopedTrap {
 public:
  explicit ScopedTrap(Display* display);
  ~ScopedTrap();
  ScopedTrap(const ScopedTrap&) = delete;
  ScopedTrap& operator=(const ScopedTrap&) = delete;

  // The first error's code since the trap was set; 0 for none.
  int error();

 private:
  Display* display_;
  ErrorRecord* record_;
};

// The server's name for an error code, with the code: "BadWindow (invalid Window parameter)
// (X error 3)".
std::string x_error_text(Display* display, int code);

}  // namespace pictavo::os
