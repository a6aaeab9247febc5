#pragma once
// What a browser reads from the texts it is given: the files a document asks for, the values a
// document-created script holds, addresses and their parts, and filter patterns.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::webview2_standin {

// The resource contexts of the runtime's filters (ALL matches every one).
inline constexpr int kContextAll = 0;
inline constexpr int kContextDocument = 1;
inline constexpr int kContextStylesheet = 2;
inline constexpr int kContextImage = 3;
inline constexpr int kContextScript = 6;

struct Subresource {
  std::string uri;
  int context;
};

// The scripts (<script src>) and stylesheets (<link rel="stylesheet" href>) of `html`, in
// document order, resolved against `document_uri`.
std::vector<Subresource> find_subresources(std::string_view html, std::string_view document_uri);

// The JSON string literal that follows `marker` in `script`, decoded: how the page script holds
// its key ("const key = ") and its file address base ("file_url: (path) => ").
std::optional<std::string> string_after(std::string_view script, std::string_view marker);

// encodeURIComponent of each "/"-separated part, as the page script's file_url does.
std::string encode_path(std::string_view path);

// "https://host/a/b.html?x#y" -> "https://host"; "" without "://".
std::string origin_of(std::string_view uri);
// "https://host/ruler.html?mode=x" -> "ruler.html".
std::string page_of(std::string_view uri);

// A filter pattern where "*" stands for any run of characters.
bool matches_pattern(std::string_view pattern, std::string_view text);

}  // namespace pictavo::webview2_standin
