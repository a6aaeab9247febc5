// The GTK main thread's call: a worker waiting on a main loop that does not run gets an error
// once the bound has passed, not a hang, and its work never runs after it.
#include "shell/gtk/ui_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "base/result.h"

namespace pictavo::shell::gtk {
namespace {

using namespace std::chrono_literals;

TEST(UiThread, ACallFromAWorkerEndsWithAnErrorWhileTheMainLoopIsBlocked) {
  UiThread main(200ms);  // this thread; it iterates nothing until the worker has its answer
  bool ran = false;
  testing::internal::CaptureStderr();
  auto answer = std::async(std::launch::async, [&] {
    return main.call([&]() -> Status {
      ran = true;
      return {};
    });
  });
  ASSERT_EQ(answer.wait_for(20s), std::future_status::ready);
  Status status = answer.get();
  std::string reported = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "The main thread did not answer within 200 ms");
  EXPECT_EQ(reported, "Pictavo: the main thread did not answer a call within 200 ms; the call was given up\n");

  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(ran);

  // Running again, the loop answers.
  auto later = std::async(std::launch::async, [&] { return main.call([] { return Result<int>(3); }); });
  while (later.wait_for(1ms) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
  Result<int> three = later.get();
  ASSERT_TRUE(three.ok()) << three.error();
  EXPECT_EQ(*three, 3);
}

}  // namespace
}  // namespace pictavo::shell::gtk
