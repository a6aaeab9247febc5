#pragma once
// What a request to the pages' origin or the local-file origin is answered with, whichever web
// view carries it: status, content type, body and headers.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/protocol/local_file_path.h"
#include "shell/shell_config.h"

namespace pictavo::shell::protocol {

struct RequestUri {
  std::string host;
  std::string path;  // still percent-encoded, without query or fragment; "/" when the URI has none
};

// "<scheme>://<host>/<path>?<query>#<fragment>"; both parts empty without "://".
RequestUri split_request_uri(std::string_view uri);

struct PageResponse {
  int status = 200;
  std::string content_type;  // without parameters
  std::string body;
};

// The embedded file for a request path; 404 "Not found" when the set has none, 500 with the
// error text when it cannot be unpacked.
PageResponse serve_embedded_page(const PageSet& pages, std::string_view path);

// A request that does not reach a page or a file: 403 "Forbidden", or 404 "Not found" for a
// missing file inside the scope.
PageResponse refused_request(LocalFileRefusal refusal);

// Every response is kept out of caches and declares UTF-8 for text; local files are readable
// from the pages' origin (fetch and canvas reads).
std::vector<std::pair<std::string, std::string>> response_headers(std::string_view content_type, bool cross_origin);

}  // namespace pictavo::shell::protocol
