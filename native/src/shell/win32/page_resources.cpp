#include "shell/win32/page_resources.h"

#include "base/windows/wide_text.h"
#include "shell/protocol/page_resolver.h"
#include "shell/win32/local_file_scope.h"
#include "shell/win32/local_file_stream.h"
#include "shell/win32/page_origins.h"

namespace pictavo::shell::win32 {
using pictavo::windows::ComPtr;

std::optional<ResourceAnswer> answer_resource(std::string_view uri, const PageSet& pages,
                                              const Result<std::filesystem::path>& cache_folder) {
  if (uri.rfind("https://", 0) != 0) return std::nullopt;
  auto parts = protocol::split_request_uri(uri);
  if (parts.host == kPageHost) return ResourceAnswer{protocol::serve_embedded_page(pages, parts.path), false};
  if (parts.host != kFileHost) return std::nullopt;
  if (!cache_folder) return ResourceAnswer{protocol::refused_request(LocalFileRefusal::outside_scope), true};
  LocalFile file = open_local_file(parts.path, *cache_folder);
  if (!file.allowed) return ResourceAnswer{protocol::refused_request(file.refusal), true};
  ComPtr<IStream> content = stream_over_file(std::move(file.file));
  if (!content) return ResourceAnswer{protocol::refused_request(LocalFileRefusal::not_found), true};
  return ResourceAnswer{{200, protocol::content_type_for(file.name), {}}, true, std::move(content)};
}

std::wstring header_lines(const protocol::PageResponse& response, bool cross_origin) {
  std::string lines;
  for (const auto& [name, value] : protocol::response_headers(response.content_type, cross_origin)) {
    lines.append(name).append(": ").append(value).append("\r\n");
  }
  return windows::wide_from_utf8(lines);
}

const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200: return L"OK";
    case 403: return L"Forbidden";
    case 404: return L"Not Found";
    default: return L"Internal Server Error";
  }
}

}  // namespace pictavo::shell::win32
