#include "shell/shell_builder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/win32/webview2_runtime.h"

namespace pictavo::shell {
namespace {

// The start entry with no WebView2 runtime installed (as under Wine): it comes back with the
// error that start-up reports, before any window or setup step.
TEST(RunShellApp, WithoutTheRuntimeTheStartComesBackWithItsError) {
  for (const auto& key : win32::runtime_version_keys()) RegDeleteKeyValueW(key.root, key.path.c_str(), L"pv");
  auto builder = shell_builder({"pictavo.exe"});
  bool setup_ran = false;
  set_setup(builder, [&](App&) -> Status {
    setup_ran = true;
    return {};
  });
  AppConfig config;
  config.identifier = "org.pictavo.test";
  WindowSpec main;
  main.label = "main";
  main.page = "index.html";
  config.windows.push_back(main);
  auto ran = run_shell_app(std::move(builder), config);
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), "the Microsoft Edge WebView2 Runtime is not installed");
  EXPECT_FALSE(setup_ran);
}

TEST(ShellBuilder, EachBuilderDrawsItsOwnKeyOf256Bits) {
  auto first = shell_builder({}).page_call_key;
  auto second = shell_builder({}).page_call_key;
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

TEST(RunOnOwnThread, TheWorkRunsOnAThreadWithTheGivenStack) {
  ULONG_PTR low = 0, high = 0;
  DWORD thread = 0;
  auto ran = run_on_own_thread(std::size_t{8} * 1024 * 1024, [&] {
    thread = GetCurrentThreadId();
    GetCurrentThreadStackLimits(&low, &high);
  });
  ASSERT_TRUE(ran);
  EXPECT_NE(thread, GetCurrentThreadId());
  EXPECT_GE(high - low, std::size_t{8} * 1024 * 1024);
}

}  // namespace
}  // namespace pictavo::shell
