#include "shell/win32/webview2_runtime.h"

#include "base/windows/wide_text.h"

namespace pictavo::shell::win32 {
namespace {

constexpr const wchar_t* kClientKey = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::optional<std::wstring> read_version(const RuntimeVersionKey& key) {
  DWORD bytes = 0;
  if (RegGetValueW(key.root, key.path.c_str(), L"pv", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(key.root, key.path.c_str(), L"pv", RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

}  // namespace

std::vector<RuntimeVersionKey> runtime_version_keys() {
  return {
      {HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\WOW6432Node\\") + kClientKey},
      {HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\") + kClientKey},
      {HKEY_CURRENT_USER, std::wstring(L"Software\\") + kClientKey},
  };
}

std::optional<std::string> installed_runtime_version(const std::vector<RuntimeVersionKey>& keys) {
  for (const auto& key : keys) {
    auto version = read_version(key);
    if (version && !version->empty() && *version != L"0.0.0.0") return windows::utf8_from_wide(*version);
  }
  return std::nullopt;
}

}  // namespace pictavo::shell::win32
