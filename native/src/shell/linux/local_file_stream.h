#pragma once
// The body of a local-file response: the bytes of an opened regular file.
#include <gio/gio.h>

#include <cstdint>

#include "base/posix/unique_fd.h"

namespace pictavo::shell::gtk {

// A new stream (the caller owns the reference) over the file's bytes; `size` is its length.
GInputStream* local_file_stream(posix::UniqueFd fd, std::uint64_t size);

}  // namespace pictavo::shell::gtk
