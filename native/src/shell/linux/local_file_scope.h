#pragma once
// The local-file protocol's check: the URL path of a file_url names a real file below the
// cache folder, after every symbolic link is resolved; anything else is refused.
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace pictavo::shell::gtk {

enum class LocalFileRefusal { outside_scope, not_found };

struct LocalFileCheck {
  std::filesystem::path real_path;  // set when allowed
  bool allowed = false;
  LocalFileRefusal refusal = LocalFileRefusal::outside_scope;
};

// `url_path` is the percent-encoded path of the URL ("/home/u/.cache/<id>/frames/a.bmp").
// Refused: relative paths, empty, "." or ".." segments, doubled separators, encoded separators
// or NUL, and every path whose real location is not strictly inside `root`'s real location.
LocalFileCheck check_local_file(std::string_view url_path, const std::filesystem::path& root);

}  // namespace pictavo::shell::gtk
