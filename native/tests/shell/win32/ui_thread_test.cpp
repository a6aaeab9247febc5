#include "shell/win32/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "ui_wait.h"

namespace pictavo::shell::win32 {
namespace {

using testing::pump_until;

TEST(UiThread, WorkPostedFromAWorkerRunsOnTheUiThreadInOrder) {
  UiThread ui;
  ASSERT_TRUE(ui.ready());
  std::vector<int> seen;
  std::atomic<bool> wrong_thread{false};
  const DWORD ui_id = GetCurrentThreadId();
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      EXPECT_TRUE(ui.post([&, i] {
        if (GetCurrentThreadId() != ui_id) wrong_thread = true;
        seen.push_back(i);
      }));
    }
  });
  worker.join();
  ASSERT_TRUE(pump_until([&] { return seen.size() == 200; }));
  EXPECT_FALSE(wrong_thread);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST(UiThread, PostingOnTheUiThreadQueuesInsteadOfRunningAtOnce) {
  UiThread ui;
  bool ran = false;
  ASSERT_TRUE(ui.post([&] { ran = true; }));
  EXPECT_FALSE(ran);
  ASSERT_TRUE(pump_until([&] { return ran; }));
}

TEST(UiThread, AQueryFromAWorkerWaitsForTheUiThreadsAnswer) {
  UiThread ui;
  EXPECT_EQ(ui.call([] { return 7; }), 7);  // on the UI thread itself: at once
  std::atomic<DWORD> answered_on{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answered_on = ui.call([] { return GetCurrentThreadId(); });
    done = true;
  });
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(answered_on.load(), GetCurrentThreadId());
}

// The shared bound reaches the UI thread: a call it does not come to in time ends in the error,
// told on standard error, and the work given up does not run once the thread gets to its queue.
TEST(UiThread, AQueryTheUiThreadDoesNotStartInTimeIsGivenUpWithAnError) {
  UiThread ui(std::chrono::milliseconds(300));
  std::atomic<bool> ran{false};
  ::testing::internal::CaptureStderr();
  Result<int> answer = make_error("not asked");
  std::thread worker([&] {
    answer = ui.call([&]() -> Result<int> {
      ran = true;
      return 1;
    });
  });
  worker.join();  // this thread pumps nothing meanwhile
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "The main thread did not answer within 300 ms");
  EXPECT_EQ(errors, "Pictavo: the main thread did not answer a call within 300 ms; the call was given up\n");

  // An answer in time is the answer; the queue has been run by then, the given-up work skipped.
  std::atomic<bool> done{false};
  std::thread answered([&] {
    answer = ui.call([]() -> Result<int> { return 5; });
    done = true;
  });
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  answered.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, 5);
  EXPECT_FALSE(ran);
}

// A piece that runs a loop of its own (a dialog, a window move) lets the later pieces run
// inside it, and still in their order.
TEST(UiThread, PiecesPostedDuringANestedLoopKeepTheirOrder) {
  UiThread ui;
  std::vector<std::string> seen;
  ui.post([&] {
    seen.push_back("outer starts");
    pump_until([&] { return seen.size() == 3; });
    seen.push_back("outer ends");
  });
  ui.post([&] { seen.push_back("second"); });
  ui.post([&] { seen.push_back("third"); });
  ASSERT_TRUE(pump_until([&] { return seen.size() == 4; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"outer starts", "second", "third", "outer ends"}));
}

TEST(UiThread, QuitEndsTheLoopWithItsCode) {
  UiThread ui;
  std::thread worker([&] { ui.quit(42); });
  EXPECT_EQ(ui.run_loop(), 42);
  worker.join();
}

}  // namespace
}  // namespace pictavo::shell::win32
