// The core's pieces without windows: the call over a thread hop, the workers, the key text and
// the second-start message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "loop_thread.h"
#include "shell/core/job_pool.h"
#include "shell/core/keyed_builder.h"
#include "shell/core/second_start.h"

namespace pictavo::shell::core {
namespace {

using namespace std::chrono_literals;

TEST(ThreadHop, ACallFromElsewhereRunsOnTheThreadAndACallThereRunsAtOnce) {
  LoopThread loop;
  EXPECT_TRUE(loop.call([&] { return loop.is_current(); }));
  bool nested_at_once = false;
  loop.call([&] {
    bool ran = false;
    loop.call([&] { ran = true; });  // posting here would wait on itself for ever
    nested_at_once = ran;
  });
  EXPECT_TRUE(nested_at_once);
}

TEST(ThreadHop, ACallThatCannotBePostedEndsInsteadOfWaiting) {
  LoopThread loop;
  loop.refusing = true;
  EXPECT_THROW(loop.call([] { return 1; }), std::future_error);
}

TEST(JobPool, AJobWaitingOnALaterJobGetsAWorkerOfItsOwn) {
  std::atomic<int> after_last{0};
  JobPool pool(4, [&] { ++after_last; });
  std::promise<void> later_ran;
  auto waited = later_ran.get_future();
  std::promise<bool> first_done;
  auto first = first_done.get_future();
  pool.run([&] { first_done.set_value(waited.wait_for(10s) == std::future_status::ready); });
  pool.run([&] { later_ran.set_value(); });
  ASSERT_EQ(first.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(first.get());
  for (int i = 0; i < 200 && after_last == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_GE(after_last.load(), 1);
}

TEST(JobPool, AJobThatThrowsLeavesTheWorkerForTheNext) {
  JobPool pool(1);
  pool.run([] { throw std::runtime_error("job fault"); });
  std::promise<void> next;
  auto ran = next.get_future();
  pool.run([&] { next.set_value(); });
  EXPECT_EQ(ran.wait_for(10s), std::future_status::ready);
}

TEST(KeyedBuilder, TheKeyIsEveryByteAsTwoLowercaseHexDigits) {
  PageCallKeyBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 8 + 7);
  bytes[31] = 0xff;
  auto builder = keyed_shell_builder(bytes, {"pictavo", "--x"});
  EXPECT_EQ(builder.page_call_key, "070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff");
  EXPECT_EQ(builder.command_line, (std::vector<std::string>{"pictavo", "--x"}));
}

TEST(SecondStartMessage, ComesBackWholeAndAnythingWithoutTheMarkIsRefused) {
  const SecondStart start{{"C:\\Program Files\\Pictavo\\pictavo.exe", "", "--minimized"}, "D:\\\xC3\xA9"};
  auto back = decode_second_start(encode_second_start(start));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args, start.args);  // an empty argument stays one
  EXPECT_EQ(back->working_folder, start.working_folder);
  using namespace std::string_literals;
  for (const std::string& bad : {""s, "pictavo-second-start"s, "hello\0C:\\"s, "pictavo-second-star\0C:\\"s}) {
    EXPECT_FALSE(decode_second_start(bad)) << bad;
  }
  auto bare = decode_second_start(encode_second_start(SecondStart{{}, "/home/a"}));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->args.empty());
  EXPECT_EQ(bare->working_folder, "/home/a");
}

}  // namespace
}  // namespace pictavo::shell::core
