#include "shell/gtk/local_file_stream.h"

#include <gio/gunixinputstream.h>

namespace pictavo::shell::gtk {

// WebKit reads every body in 8 KiB pieces and sends each to the web process on its own; a
// memory stream of the whole file (read up front or mapped) measured no faster than the file
// itself, so the file is streamed as it is, without a copy.
GInputStream* local_file_stream(posix::UniqueFd fd, std::uint64_t) {
  return g_unix_input_stream_new(fd.release(), TRUE);
}

}  // namespace pictavo::shell::gtk
