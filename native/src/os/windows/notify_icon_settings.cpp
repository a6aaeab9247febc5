// The notification area's per-program entries under the current user's
// Control Panel\NotifyIconSettings: each subkey names its program in "ExecutablePath", and
// "IsPromoted" = 1 keeps that program's icon always visible.
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "base/os_error_text.h"
#include "base/windows/unique_handle.h"
#include "base/windows/wide_text.h"
#include "os/tray_icon_settings.h"

namespace pictavo::os {

namespace windows {

using pictavo::windows::UniqueRegistryKey;

namespace {

constexpr const wchar_t* kSettingsKey = L"Control Panel\\NotifyIconSettings";
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

// A program under a known folder is stored as that folder's id and the rest of its path, as in
// "{6D809377-6AF0-444B-8957-A3773F02200E}\Pictavo\pictavo.exe": the folder's path in its place.
// Anything else, an id the system does not know included, stays as stored.
std::wstring with_known_folder(std::wstring path) {
  constexpr std::size_t kIdLength = 38;  // {8-4-4-4-12}
  if (path.size() < kIdLength || path.front() != L'{' || path[kIdLength - 1] != L'}') return path;
  if (path.size() > kIdLength && path[kIdLength] != L'\\') return path;
  GUID folder{};
  if (FAILED(IIDFromString(path.substr(0, kIdLength).c_str(), &folder))) return path;
  PWSTR resolved = nullptr;
  if (FAILED(SHGetKnownFolderPath(folder, KF_FLAG_DONT_VERIFY, nullptr, &resolved))) {
    CoTaskMemFree(resolved);
    return path;
  }
  std::wstring full = resolved + path.substr(kIdLength);
  CoTaskMemFree(resolved);
  return full;
}

class NotifyIconEntry : public TrayIconEntry {
 public:
  explicit NotifyIconEntry(UniqueRegistryKey key) : key_(std::move(key)) {}

  std::optional<std::string> executable_path() override {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
      DWORD type = 0;
      auto bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
      const LSTATUS read =
          RegQueryValueExW(key_.get(), L"ExecutablePath", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
      if (read == ERROR_MORE_DATA) {
        text.resize(bytes / sizeof(wchar_t) + 1);
        continue;
      }
      if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
      // The stored text may or may not carry its terminating NUL.
      text.resize(bytes / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.pop_back();
      return pictavo::windows::utf8_from_wide(with_known_folder(std::move(text)));
    }
  }

  Status set_promoted() override {
    const DWORD one = 1;
    const LSTATUS written =
        RegSetValueExW(key_.get(), L"IsPromoted", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    if (written != ERROR_SUCCESS) return make_error(system_error_text(static_cast<int>(written)));
    return {};
  }

 private:
  UniqueRegistryKey key_;
};

class NotifyIconEntries : public TrayIconEntries {
 public:
  explicit NotifyIconEntries(UniqueRegistryKey key) : key_(std::move(key)) {}

  At entry_at(std::size_t index) override {
    wchar_t name[256];  // a key name has at most 255 units
    DWORD length = 256;
    const LSTATUS listed =
        RegEnumKeyExW(key_.get(), static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr);
    if (listed == ERROR_NO_MORE_ITEMS) return At{true, nullptr};
    if (listed != ERROR_SUCCESS) return At{false, nullptr};
    HKEY raw = nullptr;
    if (RegOpenKeyExW(key_.get(), name, 0, kAccess, &raw) != ERROR_SUCCESS) return At{false, nullptr};
    return At{false, std::make_unique<NotifyIconEntry>(UniqueRegistryKey(raw))};
  }

 private:
  UniqueRegistryKey key_;
};

class NotifyIconSettings : public TrayIconSettings {
 public:
  Result<std::unique_ptr<TrayIconEntries>> open_entries() override {
    HKEY raw = nullptr;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, kAccess, &raw);
    if (opened != ERROR_SUCCESS) return make_error(system_error_text(static_cast<int>(opened)));
    return std::unique_ptr<TrayIconEntries>(std::make_unique<NotifyIconEntries>(UniqueRegistryKey(raw)));
  }
};

}  // namespace

}  // namespace windows

std::shared_ptr<TrayIconSettings> make_system_tray_icon_settings() {
  return std::make_shared<windows::NotifyIconSettings>();
}

}  // namespace pictavo::os
