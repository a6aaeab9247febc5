#pragma once
// The local-file protocol's open: the URL path of a file_url names a regular file below the
// cache folder, reached without following any link below that folder. The file is opened
// relative to a descriptor of the cache folder, so swapping a folder for a link between a check
// and the open cannot lead outside, and without blocking, so a FIFO or device cannot hold the
// event loop.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/posix/unique_fd.h"
#include "shell/protocol/local_file_path.h"

namespace pictavo::shell::gtk {

using protocol::LocalFileRefusal;

// How the path below the cache folder is resolved: by the kernel (openat2, refusing links and
// escapes) where it has it, else one component at a time without following links.
enum class LocalFileWalk { automatic, component_walk };

struct LocalFile {
  posix::UniqueFd fd;  // open for reading; valid when allowed
  std::uint64_t size = 0;
  std::string name;  // the last path component, for the content type
  bool allowed = false;
  LocalFileRefusal refusal = LocalFileRefusal::outside_scope;
};

// `url_path` is the percent-encoded path of the URL ("/home/u/.cache/<id>/frames/a.bmp").
// Refused: what protocol::local_path_below refuses (against `root` as given and as its real
// location), links below `root`, anything but a regular file, and a file with more than one
// name (a hard link may lead anywhere). `root` itself may be or lie
// under a link.
LocalFile open_local_file(std::string_view url_path, const std::filesystem::path& root,
                          LocalFileWalk walk = LocalFileWalk::automatic);

}  // namespace pictavo::shell::gtk
