// The autostart value under the current user's Run key, which the shell starts at sign-in.
#include <windows.h>

#include <string>

#include "base/os_error_text.h"
#include "base/windows/unique_handle.h"
#include "base/windows/wide_text.h"
#include "os/autostart.h"
#include "os/windows/command_line.h"

namespace pictavo::os {

namespace windows {

using pictavo::windows::UniqueRegistryKey;

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value is named after the program: the last part of its reverse-domain identifier.
std::wstring value_name(const std::string& identifier) {
  const std::size_t dot = identifier.rfind('.');
  return pictavo::windows::wide_from_utf8(dot == std::string::npos ? identifier : identifier.substr(dot + 1));
}

class RunKeyAutostart : public Autostart {
 public:
  explicit RunKeyAutostart(const std::string& identifier) : name_(value_name(identifier)) {}

  Status enable(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
    auto key = open_run_key();
    if (!key) return std::move(key).take_error();
    const std::wstring data = command_line(program, arguments);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    const LSTATUS written =
        RegSetValueExW(key->get(), name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    if (written != ERROR_SUCCESS) return make_error(system_error_text(static_cast<int>(written)));
    return {};
  }

  Status disable() override {
    auto key = open_run_key();
    if (!key) return std::move(key).take_error();
    const LSTATUS deleted = RegDeleteValueW(key->get(), name_.c_str());
    // A value that is not there is already what was asked; any other failure leaves the
    // program starting at sign-in and must not read as success.
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
      return make_error(system_error_text(static_cast<int>(deleted)));
    }
    return {};
  }

 private:
  static Result<UniqueRegistryKey> open_run_key() {
    HKEY raw = nullptr;
    const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, &raw, nullptr);
    if (opened != ERROR_SUCCESS) return make_error(system_error_text(static_cast<int>(opened)));
    return UniqueRegistryKey(raw);
  }

  std::wstring name_;
};

}  // namespace

}  // namespace windows

std::shared_ptr<Autostart> make_system_autostart(const std::string& identifier) {
  return std::make_shared<windows::RunKeyAutostart>(identifier);
}

}  // namespace pictavo::os
