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
#include "shell/common/job_pool.h"
#include "shell/common/keyed_builder.h"
#include "shell/common/second_start.h"

namespace pictavo::shell::common {
namespace {

using namespace std::chrono_literals;

// is_current returning true inside call shows that the work ran on the loop's own thread.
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
  // A refused post surfaces as std::future_error from call and does not wait out the bound.
  EXPECT_THROW(loop.call([] { return 1; }), std::future_error);
}

// The loop is held up until the test lets it go.
struct HeldLoop {
  // The first job blocks on the shared future, so everything posted after it waits until release.
  explicit HeldLoop(std::chrono::milliseconds bound) : loop(bound) {
    loop.post([this] { held.wait(); });
  }
  ~HeldLoop() { release(); }
  // exchange lets both the test and the destructor call release while set_value runs only once; a
  // second set_value on the promise would throw.
  void release() {
    if (!released.exchange(true)) let_go.set_value();
  }
  std::promise<void> let_go;
  std::shared_future<void> held = let_go.get_future().share();
  std::atomic<bool> released{false};
  LoopThread loop;  // last: gone first, once it has been let go
};

TEST(ThreadHop, ACallTheBlockedLoopNeverStartsIsGivenUpWithAnErrorAndNeverRuns) {
  HeldLoop held(150ms);
  std::atomic<int> ran{0};
  testing::internal::CaptureStderr();
  auto started = std::chrono::steady_clock::now();
  // Each call waits the 150 ms bound and gives up. Result and Status calls return the error text,
  // the void call can only report, and a plain int return has no error to carry, so that call
  // throws. Four calls give at least 4 x 150 ms and four reported lines.
  Result<int> answer = held.loop.call([&]() -> Result<int> { return ++ran; });
  Status status = held.loop.call([&]() -> Status {
    ++ran;
    return {};
  });
  held.loop.call([&] { ++ran; });  // void: nothing to answer with but the report
  EXPECT_THROW(held.loop.call([&] { return ++ran; }), std::runtime_error);
  std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_GE(std::chrono::steady_clock::now() - started, 4 * 150ms);

  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "The main thread did not answer within 150 ms");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), answer.error());
  const std::string line = "Pictavo: the main thread did not answer a call within 150 ms; the call was given up\n";
  EXPECT_EQ(reported, line + line + line + line);

  // Releasing ends the held job, and drain waits past everything queued behind it.
  held.release();
  held.loop.drain();
  EXPECT_EQ(ran.load(), 0);  // given up: none of it ran late behind its caller's back
}

// The bound covers only the wait for work to start: work that runs 600 ms, past a 200 ms bound,
// still returns its value.
TEST(ThreadHop, WorkTheLoopHasStartedIsWaitedForPastTheBound) {
  LoopThread loop(200ms);  // idle: it starts the work at once
  Result<int> answer = loop.call([] {
    std::this_thread::sleep_for(600ms);
    return Result<int>(7);
  });
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, 7);
  // The default bound is shown in seconds.
  EXPECT_EQ(unanswered_call_text(kCallBound), "The main thread did not answer within 10 s");
}

TEST(JobPool, AJobWaitingOnALaterJobGetsAWorkerOfItsOwn) {
  std::atomic<int> after_last{0};
  JobPool pool(4, [&] { ++after_last; });
  std::promise<void> later_ran;
  auto waited = later_ran.get_future();
  std::promise<bool> first_done;
  auto first = first_done.get_future();
  // The first job waits on a promise only the second job sets, so the second must get another of
  // the four workers or the first would time out.
  pool.run([&] { first_done.set_value(waited.wait_for(10s) == std::future_status::ready); });
  pool.run([&] { later_ran.set_value(); });
  ASSERT_EQ(first.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(first.get());
  // The pool's second argument is polled for up to 200 x 10 ms and is expected to have been called
  // at least once.
  for (int i = 0; i < 200 && after_last == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_GE(after_last.load(), 1);
}

// One worker only: the next job running proves that the throw did not take the worker down.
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
  // Byte i is i x 8 + 7 and byte 31 is forced to 0xff, so the key starts with 07 and ends with ff.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 8 + 7);
  bytes[31] = 0xff;
  auto builder = keyed_shell_builder(bytes, {"pictavo", "--x"});
  EXPECT_EQ(builder.page_call_key, "070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff");
  EXPECT_EQ(builder.command_line, (std::vector<std::string>{"pictavo", "--x"}));
}

TEST(SecondStartMessage, ComesBackWholeAndAnythingWithoutTheMarkIsRefused) {
  // The args include an empty one, and the working folder holds bytes above 0x7F; both must come
  // back byte for byte.
  const SecondStart start{{"C:\\Program Files\\Pictavo\\pictavo.exe", "", "--minimized"}, "D:\\\xC3\xA9"};
  auto back = decode_second_start(encode_second_start(start));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args, start.args);  // an empty argument stays one
  EXPECT_EQ(back->working_folder, start.working_folder);
  using namespace std::string_literals;
  // Empty input, the mark alone, text with another mark and a mark one character short are all
  // refused.
  for (const std::string& bad : {""s, "pictavo-second-start"s, "hello\0C:\\"s, "pictavo-second-star\0C:\\"s}) {
    EXPECT_FALSE(decode_second_start(bad)) << bad;
  }
  // With no arguments the list decodes as empty, not as one empty argument.
  auto bare = decode_second_start(encode_second_start(SecondStart{{}, "/home/a"}));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->args.empty());
  EXPECT_EQ(bare->working_folder, "/home/a");
}

}  // namespace
}  // namespace pictavo::shell::common
