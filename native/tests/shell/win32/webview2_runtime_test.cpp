#include "shell/win32/webview2_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/win32/webview2_environment.h"

namespace pictavo::shell::win32 {
namespace {

// The fixture writes the runtime's version where its installer would, in this test's own
// registry (a private Wine prefix), and removes it again.
class RuntimeLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }

  static void clear() {
    for (const auto& key : runtime_version_keys()) RegDeleteKeyValueW(key.root, key.path.c_str(), L"pv");
  }
  static void record(const RuntimeVersionKey& key, const std::wstring& version) {
    ASSERT_EQ(RegSetKeyValueW(key.root, key.path.c_str(), L"pv", REG_SZ, version.c_str(),
                              static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
};

TEST_F(RuntimeLookupTest, NoRecordedVersionMeansNoRuntime) {
  EXPECT_EQ(installed_runtime_version(runtime_version_keys()), std::nullopt);
}

TEST_F(RuntimeLookupTest, EachOfTheThreePlacesIsFound) {
  const auto keys = runtime_version_keys();
  ASSERT_EQ(keys.size(), 3u);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    clear();
    record(keys[i], L"120.0.2210.91");
    EXPECT_EQ(installed_runtime_version(keys), "120.0.2210.91");
  }
}

TEST_F(RuntimeLookupTest, WhatAnUninstallLeavesIsNoRuntime) {
  const auto keys = runtime_version_keys();
  record(keys[0], L"0.0.0.0");
  record(keys[2], L"");
  EXPECT_EQ(installed_runtime_version(keys), std::nullopt);
  record(keys[1], L"119.0.2151.58");
  EXPECT_EQ(installed_runtime_version(keys), "119.0.2151.58");
}

TEST_F(RuntimeLookupTest, TheEnvironmentIsRefusedWithoutTheRuntimeAndWithoutTheLoader) {
  const auto keys = runtime_version_keys();
  const auto folder = std::filesystem::temp_directory_path() / "pictavo-no-loader";
  std::filesystem::create_directories(folder);
  auto missing = WebViewEnvironment::create(folder, folder / "data", keys);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the Microsoft Edge WebView2 Runtime is not installed");

  record(keys[2], L"120.0.2210.91");
  auto no_loader = WebViewEnvironment::create(folder, folder / "data", keys);
  ASSERT_FALSE(no_loader);
  EXPECT_NE(no_loader.error().find("WebView2Loader.dll cannot be loaded: "), std::string::npos) << no_loader.error();
  EXPECT_NE(no_loader.error().find("(os error "), std::string::npos) << no_loader.error();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pictavo::shell::win32
