#pragma once
// Whether the WebView2 runtime is installed: its installer records the version as the value
// "pv" of the runtime's client key, machine-wide (32- or 64-bit view) or for the user alone.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace pictavo::shell::win32 {

struct RuntimeVersionKey {
  HKEY root;
  std::wstring path;
};

// The three places, in the order the runtime's own documentation looks at them.
std::vector<RuntimeVersionKey> runtime_version_keys();

// The first version recorded in `keys`; nothing when none holds one ("" and "0.0.0.0" are
// what an uninstall leaves behind).
std::optional<std::string> installed_runtime_version(const std::vector<RuntimeVersionKey>& keys);

}  // namespace pictavo::shell::win32
