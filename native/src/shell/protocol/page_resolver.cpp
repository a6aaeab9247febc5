#include "shell/protocol/page_resolver.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace pictavo::shell::protocol {
namespace {

const EmbeddedFile* lookup(const PageSet& pages, std::string_view path) {
  if (path.empty() || path.front() != '/') return nullptr;
  path.remove_prefix(1);
  for (const auto& file : pages.files) {
    if (file.name == path) return &file;
  }
  return nullptr;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

const EmbeddedFile* find_page(const PageSet& pages, std::string_view request_path) {
  std::string path(request_path.substr(0, request_path.find_first_of("?#")));
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (const EmbeddedFile* file = lookup(pages, candidate)) return file;
  }
  return nullptr;
}

std::string content_type_for(std::string_view file_name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".bmp", "image/bmp"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (ends_with(file_name, extension)) return std::string(type);
  }
  return "application/octet-stream";
}

Result<std::string> decompress_page(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  std::size_t decoded_size = out.size();
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  if (BrotliDecoderDecompress(file.compressed_size, file.compressed, &decoded_size, target) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded_size != file.size) {
    return make_error("the embedded page " + std::string(file.name) + " cannot be decompressed");
  }
  return out;
}

}  // namespace pictavo::shell::protocol
