// Waiting for a closed window on a job's thread while the test plays the event loop.
#include "core/window_gone.h"

#include <gtest/gtest.h>

#include <thread>

#include "shell/memory/memory_shell.h"

namespace pictavo {
namespace {

using shell::memory::MemoryApp;
using Log = std::vector<std::string>;
using namespace std::chrono_literals;

// Runs the wait on a thread of its own, delivers the close it posts, and gives its answer.
bool wait_while_the_loop_delivers(MemoryApp& app, std::chrono::milliseconds limit) {
  bool gone = false;
  std::thread job([&] { gone = close_and_wait_until_gone(app, "capture", limit); });
  EXPECT_TRUE(app.wait_for_posted_close(30s));
  app.deliver_posted();
  job.join();
  return gone;
}

TEST(CloseAndWait, EndsWhenTheShellReportsTheWindowDestroyed) {
  MemoryApp app;
  app.add_window(shell::WindowSpec{.label = "capture"});
  // A limit no run reaches: only the destroyed event can end the wait in time.
  EXPECT_TRUE(wait_while_the_loop_delivers(app, 600s));
  EXPECT_EQ(app.log, (Log{"capture: closed"}));
  EXPECT_FALSE(app.window("capture"));
}

TEST(CloseAndWait, GivesUpAfterTheLimitWhenTheCloseIsVetoed) {
  MemoryApp app;
  auto window = app.add_window(shell::WindowSpec{.label = "capture"});
  window->listen_window_events([](shell::WindowEvent& event) {
    if (event.kind() == shell::WindowEventKind::close_requested) event.veto_close();
  });
  EXPECT_FALSE(wait_while_the_loop_delivers(app, 50ms));
  EXPECT_EQ(app.log, (Log{"capture: close vetoed"}));
  EXPECT_TRUE(app.window("capture"));
}

TEST(CloseAndWait, NoWindowIsGoneAtOnceAndACloseThatCannotBePostedIsNotWaitedFor) {
  MemoryApp app;
  EXPECT_TRUE(close_and_wait_until_gone(app, "capture", 600s));
  app.add_window(shell::WindowSpec{.label = "capture"});
  app.failing.insert("capture: close");
  EXPECT_FALSE(close_and_wait_until_gone(app, "capture", 600s));
  EXPECT_FALSE(app.wait_for_posted_close(0ms));
}

}  // namespace
}  // namespace pictavo
