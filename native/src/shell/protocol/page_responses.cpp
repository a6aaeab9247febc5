#include "shell/protocol/page_responses.h"

#include "shell/protocol/page_resolver.h"

namespace pictavo::shell::protocol {

RequestUri split_request_uri(std::string_view uri) {
  RequestUri parts;
  auto authority = uri.find("://");
  if (authority == std::string_view::npos) return parts;
  uri.remove_prefix(authority + 3);
  auto path_start = uri.find_first_of("/?#");
  parts.host = std::string(uri.substr(0, path_start));
  if (path_start == std::string_view::npos || uri[path_start] != '/') {
    parts.path.assign(1, '/');
    return parts;
  }
  uri.remove_prefix(path_start);
  parts.path = std::string(uri.substr(0, uri.find_first_of("?#")));
  return parts;
}

PageResponse serve_embedded_page(const PageSet& pages, std::string_view path) {
  const EmbeddedFile* file = find_page(pages, path);
  if (!file) return refused_request(LocalFileRefusal::not_found);
  auto bytes = decompress_page(*file);
  if (!bytes) return {500, "text/plain", bytes.error()};
  return {200, content_type_for(file->name), std::move(bytes).value()};
}

PageResponse refused_request(LocalFileRefusal refusal) {
  if (refusal == LocalFileRefusal::not_found) return {404, "text/plain", "Not found"};
  return {403, "text/plain", "Forbidden"};
}

std::vector<std::pair<std::string, std::string>> response_headers(std::string_view content_type, bool cross_origin) {
  std::string type(content_type);
  if (type.rfind("text/", 0) == 0) type += "; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers{{"Cache-Control", "no-store"}, {"Content-Type", type}};
  if (cross_origin) headers.emplace_back("Access-Control-Allow-Origin", "*");
  return headers;
}

}  // namespace pictavo::shell::protocol
