#pragma once
// The file operations under the settings file that depend on the OS: reading a small regular
// file without ever blocking, replacing a file durably through a fresh temporary file beside
// its real target, and moving an unusable file aside under a free name. Each backend supplies
// them (posix/ and windows/); nothing here knows about settings.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pictavo {

struct FileRead {
  enum class Kind { text, missing, unusable };
  Kind kind = Kind::missing;
  std::string text;  // the whole content, for Kind::text
};

// Follows links. Only a regular file of at most `limit` bytes gives its text; anything else
// that exists under the name (a device, a FIFO, a folder, a larger file, a dangling link, a file
// we may not read) is unusable. Never blocks.
FileRead read_small_file(const std::filesystem::path& path, std::size_t limit);

// Fails with the system's text when the file that `path` names, after its links, exists and
// may not be written by us.
Status check_writable(const std::filesystem::path& path);

// Replaces the content of the file that `path` names, after its links (so a link stays a link),
// or creates it: the text goes into a new temporary file created exclusively beside that file,
// with its permission bits, flushed to disk and renamed over it; then the folder is flushed.
Status replace_file(const std::filesystem::path& path, std::string_view text);

// Renames the name `path` itself (a link as a link) to "<name>.bad-<seconds>", or to
// "<name>.bad-<seconds>-<n>" while that name is taken; nothing that exists is replaced.
Result<std::filesystem::path> set_aside(const std::filesystem::path& path, std::int64_t seconds);

// Removes the temporary files that saves cut short by a crash left beside the real target of
// `path`. They are never opened.
void remove_stale_temporaries(const std::filesystem::path& path);

// The name pattern of those temporary files: "<name>.tmp-" and 12 random letters and digits.
bool is_temporary_name(std::string_view file_name, std::string_view target_name);

}  // namespace pictavo
