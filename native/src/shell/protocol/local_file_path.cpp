#include "shell/protocol/local_file_path.h"

#include "base/utf8_path.h"

namespace pictavo::shell::protocol {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One path segment, decoded; nothing when it is malformed or decodes to a separator or NUL.
std::optional<std::string> decode_segment(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    char c = segment[i];
    if (c == '%') {
      if (i + 2 >= segment.size()) return std::nullopt;
      int high = hex_value(segment[i + 1]);
      int low = hex_value(segment[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '/' || c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

std::optional<std::vector<std::string>> decode_segments(std::string_view url_path) {
  if (url_path.size() < 2 || url_path.front() != '/') return std::nullopt;
  std::vector<std::string> segments;
  std::size_t start = 1;
  while (start <= url_path.size()) {
    std::size_t end = url_path.find('/', start);
    if (end == std::string_view::npos) end = url_path.size();
    auto segment = decode_segment(url_path.substr(start, end - start));
    if (!segment || segment->empty() || *segment == "." || *segment == "..") return std::nullopt;
    segments.push_back(std::move(*segment));
    start = end + 1;
  }
  return segments;
}

std::vector<std::string> segments_of(const std::filesystem::path& path) {
  std::vector<std::string> out;
  for (const auto& part : path) {
    // The root folder's separator ("/", or "\\" on Windows) is no segment; a drive ("C:") is.
    if (part.empty() || part == "." || (part.has_root_directory() && !part.has_relative_path())) continue;
    out.push_back(utf8_from_path(part));  // URL segments are UTF-8, whatever the platform's names are
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::string>> local_path_below(std::string_view url_path, const std::filesystem::path& root) {
  auto path = decode_segments(url_path);
  if (!path) return std::nullopt;
  auto root_segments = segments_of(root);
  if (path->size() <= root_segments.size()) return std::nullopt;
  for (std::size_t i = 0; i < root_segments.size(); ++i) {
    if ((*path)[i] != root_segments[i]) return std::nullopt;
  }
  return std::vector<std::string>(path->begin() + static_cast<std::ptrdiff_t>(root_segments.size()), path->end());
}

}  // namespace pictavo::shell::protocol
