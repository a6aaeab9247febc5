// The current user's registry as the autostart and tray-promotion steps use it, in the private
// Wine prefix the tests run in. Every key and value a test makes is removed again.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8_path.h"
#include "base/windows/wide_text.h"
#include "os/autostart.h"
#include "os/process_info.h"
#include "os/tray_icon_settings.h"
#include "os/windows/command_line.h"
#include "tray/apply_autostart.h"
#include "tray/promotion.h"

namespace pictavo {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kSettingsKey = L"Control Panel\\NotifyIconSettings";

std::optional<std::wstring> read_text(HKEY root, const std::wstring& key, const wchar_t* name, DWORD* type_out) {
  DWORD bytes = 0;
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, type_out, nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, type_out, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::optional<DWORD> read_dword(const std::wstring& key, const wchar_t* name) {
  DWORD value = 0;
  DWORD bytes = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

std::wstring program_path() {
  auto path = os::make_system_process_info()->program_path();
  return path ? path->wstring() : std::wstring();
}

TEST(RunKeyAutostart, TheValueHoldsTheQuotedProgramPathAndTheSwitchAndGoesWhenOff) {
  // Named after the identifier's last part, as the program's own "Pictavo" value is.
  auto entry = os::make_system_autostart("test.pictavo.PictavoWineTest");
  auto process = os::make_system_process_info();
  const std::wstring program = program_path();
  ASSERT_FALSE(program.empty());

  Status enabled = apply_autostart(*entry, *process, true);
  ASSERT_TRUE(enabled) << enabled.error();
  DWORD type = 0;
  auto data = read_text(HKEY_CURRENT_USER, kRunKey, L"PictavoWineTest", &type);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(*data, L"\"" + program + L"\" --minimized");

  Status disabled = apply_autostart(*entry, *process, false);
  ASSERT_TRUE(disabled) << disabled.error();
  EXPECT_FALSE(read_text(HKEY_CURRENT_USER, kRunKey, L"PictavoWineTest", &type).has_value());
  // Nothing left to delete is success too.
  Status again = apply_autostart(*entry, *process, false);
  EXPECT_TRUE(again) << again.error();
}

TEST(CommandLine, TheSystemsParserGivesBackTheProgramAndEachArgument) {
  const std::filesystem::path program = path_from_utf8("C:\\Program Files\\Pictavo \xC3\xA9\\pictavo.exe");
  const std::vector<std::vector<std::string>> cases = {
      {"--minimized"},
      {"two words", ""},
      {"say \"hi\"", "trailing\\", "C:\\dir with space\\", "back\\\\slash\\\"quote"},
      {"tab\there", "\xE2\x82\xAC"},
  };
  for (const auto& arguments : cases) {
    const std::wstring line = os::windows::command_line(program, arguments);
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::wstring> parts(split, split + count);
    LocalFree(split);
    ASSERT_EQ(parts.size(), arguments.size() + 1) << std::string(line.begin(), line.end());
    EXPECT_EQ(parts[0], program.wstring());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      EXPECT_EQ(parts[i + 1], path_from_utf8(arguments[i]).wstring()) << "argument " << i;
    }
  }
}

// Entries under NotifyIconSettings, made for one test and removed after it, with the key itself
// when the test made it.
class NotifyIconFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY probe = nullptr;
    key_existed_ = RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &probe) == ERROR_SUCCESS;
    if (probe != nullptr) RegCloseKey(probe);
  }
  void TearDown() override {
    for (const auto& name : made_)
      RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kSettingsKey) + L"\\" + name).c_str());
    if (!key_existed_) RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  }

  std::wstring entry_key(const std::wstring& name) const { return std::wstring(kSettingsKey) + L"\\" + name; }

  // An entry whose ExecutablePath is the text, or holds a number when `as_number`.
  void make_entry(const std::wstring& name, const std::optional<std::wstring>& path, bool as_number = false) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, entry_key(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    made_.push_back(name);
    if (as_number) {
      const DWORD number = 7;
      RegSetValueExW(key, L"ExecutablePath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else if (path) {
      RegSetValueExW(key, L"ExecutablePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path->c_str()),
                     static_cast<DWORD>((path->size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
  }

  bool key_existed_ = false;
  std::vector<std::wstring> made_;
};

std::wstring ascii_upper(std::wstring text) {
  for (auto& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

TEST_F(NotifyIconFixture, WithoutTheKeyPromotionAnswersTheSystemsError) {
  if (key_existed_) GTEST_SKIP() << "the prefix has notification-icon settings of its own";
  auto process = os::make_system_process_info();
  auto settings = os::make_system_tray_icon_settings();
  auto promoted = promote_tray_icon(*process, *settings);
  ASSERT_FALSE(promoted);
  EXPECT_NE(promoted.error().find("(os error 2)"), std::string::npos) << promoted.error();
}

TEST_F(NotifyIconFixture, EveryEntryNamingTheProgramIsPromotedAndTheOthersAreLeftAlone) {
  const std::wstring program = program_path();
  ASSERT_FALSE(program.empty());
  std::wstring other = program;
  other.back() = other.back() == L'x' ? L'y' : L'x';  // same length, one character off
  std::wstring accented = program;
  accented.insert(accented.rfind(L'\\') + 1, L"\u00e9");  // another file

  make_entry(L"PictavoTestSame", program);
  make_entry(L"PictavoTestUpper", ascii_upper(program));
  make_entry(L"PictavoTestOther", other);
  make_entry(L"PictavoTestAccented", accented);
  make_entry(L"PictavoTestNoPath", std::nullopt);
  make_entry(L"PictavoTestNumber", std::nullopt, true);

  auto process = os::make_system_process_info();
  auto settings = os::make_system_tray_icon_settings();
  auto promoted = promote_tray_icon(*process, *settings);
  ASSERT_TRUE(promoted) << promoted.error();
  EXPECT_TRUE(*promoted);

  EXPECT_EQ(read_dword(entry_key(L"PictavoTestSame"), L"IsPromoted"), std::optional<DWORD>(1));
  EXPECT_EQ(read_dword(entry_key(L"PictavoTestUpper"), L"IsPromoted"), std::optional<DWORD>(1));
  for (const wchar_t* name :
       {L"PictavoTestOther", L"PictavoTestAccented", L"PictavoTestNoPath", L"PictavoTestNumber"}) {
    DWORD type = 0;
    EXPECT_FALSE(read_text(HKEY_CURRENT_USER, entry_key(name), L"IsPromoted", &type).has_value()) << name;
  }
}

TEST_F(NotifyIconFixture, NoEntryNamingTheProgramPromotesNothing) {
  make_entry(L"PictavoTestElsewhere", L"C:\\Elsewhere\\other.exe");
  auto process = os::make_system_process_info();
  auto settings = os::make_system_tray_icon_settings();
  auto promoted = promote_tray_icon(*process, *settings);
  ASSERT_TRUE(promoted) << promoted.error();
  EXPECT_FALSE(*promoted);
}

// A program at a path of the test's choosing.
class ProgramAt : public os::ProcessInfo {
 public:
  explicit ProgramAt(std::filesystem::path path) : path_(std::move(path)) {}
  Result<std::filesystem::path> program_path() override { return path_; }
  std::uint32_t process_id() override { return GetCurrentProcessId(); }

 private:
  std::filesystem::path path_;
};

std::wstring environment(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  return std::wstring(value, length < MAX_PATH ? length : 0);
}

std::wstring system_folder(UINT(WINAPI* read)(LPWSTR, UINT)) {
  wchar_t value[MAX_PATH] = {};
  const UINT length = read(value, MAX_PATH);
  return std::wstring(value, length < MAX_PATH ? length : 0);
}

// The notification area stores a program under a known folder by the folder's id; each id here
// is checked against the folder as another system call names it.
TEST_F(NotifyIconFixture, AnEntryNamingTheProgramByItsKnownFolderIsPromoted) {
  const std::pair<const wchar_t*, std::wstring> folders[] = {
      {L"{6D809377-6AF0-444B-8957-A3773F02200E}", environment(L"ProgramW6432")},
      {L"{7c5a40ef-a0fb-4bfc-874a-c0f2e0b9fa8e}", environment(L"ProgramFiles(x86)")},
      {L"{F38BF404-1D43-42F2-9305-67DE0B28FC23}", system_folder(&GetWindowsDirectoryW)},
      {L"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}", system_folder(&GetSystemDirectoryW)},
  };
  auto settings = os::make_system_tray_icon_settings();
  int n = 0;
  for (const auto& [id, folder] : folders) {
    ASSERT_FALSE(folder.empty()) << "no folder to compare for " << windows::utf8_from_wide(id);
    const std::wstring rest = L"\\Pictavo Test\\pictavo.exe";
    const std::wstring same = L"PictavoTestKnown" + std::to_wstring(n);
    const std::wstring other = L"PictavoTestKnownOther" + std::to_wstring(n++);
    make_entry(same, id + rest);
    make_entry(other, id + std::wstring(L"\\Pictavo Test\\other.exe"));
    ProgramAt program(ascii_upper(folder) + rest);  // the case of A to Z does not count

    auto promoted = promote_tray_icon(program, *settings);
    ASSERT_TRUE(promoted) << promoted.error();
    EXPECT_TRUE(*promoted) << windows::utf8_from_wide(id);
    EXPECT_EQ(read_dword(entry_key(same), L"IsPromoted"), std::optional<DWORD>(1));
    EXPECT_EQ(read_dword(entry_key(other), L"IsPromoted"), std::nullopt);
  }
}

TEST_F(NotifyIconFixture, AnIdTheSystemDoesNotKnowOrAnIdRunOnIntoANameStaysAsStored) {
  const std::wstring windows = system_folder(&GetWindowsDirectoryW);
  make_entry(L"PictavoTestUnknownId", L"{00000000-0000-0000-0000-000000000000}\\pictavo.exe");
  make_entry(L"PictavoTestRunOn", L"{F38BF404-1D43-42F2-9305-67DE0B28FC23}pictavo.exe");
  auto settings = os::make_system_tray_icon_settings();
  for (const std::wstring& program : {windows + L"\\pictavo.exe", windows + L"pictavo.exe"}) {
    ProgramAt at(program);
    auto promoted = promote_tray_icon(at, *settings);
    ASSERT_TRUE(promoted) << promoted.error();
    EXPECT_FALSE(*promoted);
  }
  // Taken as stored, each still matches a program path spelled the same way.
  ProgramAt literal(std::wstring(L"{00000000-0000-0000-0000-000000000000}\\pictavo.exe"));
  auto promoted = promote_tray_icon(literal, *settings);
  ASSERT_TRUE(promoted) << promoted.error();
  EXPECT_TRUE(*promoted);
}

}  // namespace
}  // namespace pictavo
