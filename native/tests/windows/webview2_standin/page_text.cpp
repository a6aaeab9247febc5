#include "page_text.h"

#include <nlohmann/json.hpp>

namespace pictavo::webview2_standin {
namespace {

// The value of `name="..."` (or single quotes) inside one tag's text.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const bool starts_word = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n');
    std::size_t equals = at + name.size();
    if (!starts_word || equals + 1 >= tag.size() || tag[equals] != '=') continue;
    const char quote = tag[equals + 1];
    if (quote != '"' && quote != '\'') continue;
    std::size_t end = tag.find(quote, equals + 2);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(equals + 2, end - equals - 2));
  }
  return std::nullopt;
}

std::string resolve(std::string_view reference, std::string_view document_uri) {
  if (reference.find("://") != std::string_view::npos) return std::string(reference);
  const std::string origin = origin_of(document_uri);
  if (!reference.empty() && reference.front() == '/') return origin + std::string(reference);
  std::string_view path = document_uri.substr(origin.size());
  path = path.substr(0, path.find_first_of("?#"));
  return origin + std::string(path.substr(0, path.rfind('/') + 1)) + std::string(reference);
}

}  // namespace

std::vector<Subresource> find_subresources(std::string_view html, std::string_view document_uri) {
  std::vector<Subresource> found;
  for (std::size_t open = html.find('<'); open != std::string_view::npos; open = html.find('<', open + 1)) {
    std::size_t close = html.find('>', open);
    if (close == std::string_view::npos) break;
    std::string_view tag = html.substr(open, close - open);
    if (tag.rfind("<script", 0) == 0) {
      if (auto src = attribute(tag, "src")) found.push_back({resolve(*src, document_uri), kContextScript});
    } else if (tag.rfind("<link", 0) == 0 && attribute(tag, "rel") == "stylesheet") {
      if (auto href = attribute(tag, "href")) found.push_back({resolve(*href, document_uri), kContextStylesheet});
    }
  }
  return found;
}

std::optional<std::string> string_after(std::string_view script, std::string_view marker) {
  std::size_t at = script.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t start = at + marker.size();
  if (start >= script.size() || script[start] != '"') return std::nullopt;
  std::size_t end = start + 1;
  while (end < script.size() && script[end] != '"') end += script[end] == '\\' ? 2 : 1;
  if (end >= script.size()) return std::nullopt;
  auto value = nlohmann::json::parse(script.substr(start, end - start + 1), nullptr, false);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

std::string encode_path(std::string_view path) {
  static constexpr std::string_view kKept = "-_.!~*'()";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       kKept.find(static_cast<char>(c)) != std::string_view::npos || c == '/';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string origin_of(std::string_view uri) {
  std::size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return {};
  std::size_t end = uri.find_first_of("/?#", scheme + 3);
  return std::string(uri.substr(0, end));
}

std::string page_of(std::string_view uri) {
  std::string_view path = std::string_view(uri).substr(origin_of(uri).size());
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path);
}

bool matches_pattern(std::string_view pattern, std::string_view text) {
  // Greedy matching with one backtrack point: enough for "*" alone.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace pictavo::webview2_standin
