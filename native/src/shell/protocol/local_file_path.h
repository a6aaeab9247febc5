#pragma once
// The lexical half of the local-file check: which path below the cache folder a file_url names,
// before anything on disk is looked at. Opening it without leaving the folder is the backend's.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::shell::protocol {

// Why a file_url is not served: it names nothing the pages may read, or a file inside the scope
// that does not exist (or is no regular file).
enum class LocalFileRefusal { outside_scope, not_found };

// `url_path` is the percent-encoded path of the URL ("/home/u/.cache/<id>/frames/a.bmp"); the
// answer is its decoded segments after `root`'s ({"frames", "a.bmp"}). Nothing for relative or
// empty paths, "." or ".." segments, doubled or trailing separators, malformed escapes, encoded
// separators or NUL, and paths not strictly below `root`.
std::optional<std::vector<std::string>> local_path_below(std::string_view url_path, const std::filesystem::path& root);

}  // namespace pictavo::shell::protocol
