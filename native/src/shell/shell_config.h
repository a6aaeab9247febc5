#pragma once
// The static configuration the program hands to the shell when it starts: identity, the windows
// to create at start, the pages' security settings, the window permission set, the window icon
// and the embedded page set. Built once, read-only afterwards.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/rgba_image.h"
#include "shell/window_options.h"

namespace pictavo::shell {

// One page file, stored Brotli-compressed in the program.
struct EmbeddedFile {
  std::string_view name;  // e.g. "index.html", served under "/" and this name
  const unsigned char* compressed = nullptr;
  std::size_t compressed_size = 0;
  std::size_t size = 0;  // decompressed
};

struct PageSet {
  std::vector<EmbeddedFile> files;
  std::vector<std::string> script_hashes;  // "'sha256-<base64>'" per script file
};

struct PackageInfo {
  std::string authors;
  std::string description;
  std::string name;  // the name in identifiers
};

// Which windows may call which of the shell's own page commands (drag start, queries, ...).
struct PermissionSet {
  std::vector<std::string> windows;
  std::vector<std::string> commands;

  bool allows(std::string_view window_label, std::string_view command) const {
    bool window_listed = false, command_listed = false;
    for (const auto& w : windows) window_listed = window_listed || w == window_label;
    for (const auto& c : commands) command_listed = command_listed || c == command;
    return window_listed && command_listed;
  }
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain; keys the folders and the single-instance guard
  PackageInfo package;
  std::vector<WindowSpec> windows;  // created hidden or shown when the loop is ready
  std::optional<std::string> content_security_policy;
  std::string local_file_scope;    // "$APPCACHE/**": every file below the cache folder
  bool page_global_object = true;  // puts the page script on every page
  PermissionSet permissions;
  std::optional<RgbaImage> window_icon;  // unset: the toolkit's default
  PageSet pages;
};

}  // namespace pictavo::shell
