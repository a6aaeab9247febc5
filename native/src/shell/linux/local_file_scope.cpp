#include "shell/linux/local_file_scope.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace pictavo::shell::gtk {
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

std::optional<std::string> real_path_of(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace

LocalFileCheck check_local_file(std::string_view url_path, const std::filesystem::path& root) {
  LocalFileCheck refused;
  if (url_path.size() < 2 || url_path.front() != '/') return refused;

  std::string decoded;
  std::size_t start = 1;
  while (start <= url_path.size()) {
    std::size_t end = url_path.find('/', start);
    if (end == std::string_view::npos) end = url_path.size();
    auto segment = decode_segment(url_path.substr(start, end - start));
    if (!segment || segment->empty() || *segment == "." || *segment == "..") return refused;
    decoded += '/';
    decoded += *segment;
    start = end + 1;
  }

  auto real_root = real_path_of(root.string());
  if (!real_root) return refused;
  auto real = real_path_of(decoded);
  if (!real) {
    // Tell a missing file inside the scope from a refusal, without following anything out.
    std::string parent = std::filesystem::path(decoded).parent_path().string();
    auto real_parent = real_path_of(parent);
    if (real_parent && (*real_parent == *real_root || real_parent->rfind(*real_root + "/", 0) == 0)) {
      refused.refusal = LocalFileRefusal::not_found;
    }
    return refused;
  }
  if (real->rfind(*real_root + "/", 0) != 0) return refused;

  struct stat info {};
  if (stat(real->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    refused.refusal = LocalFileRefusal::not_found;
    return refused;
  }
  return LocalFileCheck{*real, true, LocalFileRefusal::outside_scope};
}

}  // namespace pictavo::shell::gtk
