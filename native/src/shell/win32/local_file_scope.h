#pragma once
// The local-file protocol's open on Windows: the URL path of a file_url names a file below the
// cache folder, by the shared lexical check, and the file actually opened lies there too: the
// final path of the opened handle (every link and junction resolved) must be inside the final
// path of the cache folder, so no link below it leads out.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/windows/unique_handle.h"
#include "shell/protocol/local_file_path.h"

namespace pictavo::shell::win32 {

using protocol::LocalFileRefusal;

struct LocalFile {
  windows::UniqueKernelHandle file;  // the checked handle, open for reading; set when allowed
  std::string name;                  // the last path component, for the content type
  bool allowed = false;
  LocalFileRefusal refusal = LocalFileRefusal::outside_scope;
};

// `url_path` is the percent-encoded path of the URL: "/C%3A%5CUsers%5C...%5Cframes%5Ca.bmp" for
// a path with backslashes, "/C%3A/Users/.../frames/a.bmp" for one with slashes; an encoded
// backslash separates like a slash. Refused besides what the lexical check refuses: names that
// Windows would read otherwise (a colon for a stream, reserved characters, a trailing dot or
// space), anything but a file on a disk, and a file whose final path leaves `root`.
LocalFile open_local_file(std::string_view url_path, const std::filesystem::path& root);

}  // namespace pictavo::shell::win32
