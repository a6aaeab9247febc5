#pragma once
// The page protocol's lookup: which embedded file answers a request path, and its content type.
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/shell_config.h"

namespace pictavo::shell::protocol {

// The request path without its query; tries the path, then ".html", then "/index.html"
// appended, then "index.html". nullptr only when the set has no "index.html".
const EmbeddedFile* find_page(const PageSet& pages, std::string_view request_path);

std::string content_type_for(std::string_view file_name);

// The file's bytes, Brotli-decompressed.
Result<std::string> decompress_page(const EmbeddedFile& file);

}  // namespace pictavo::shell::protocol
