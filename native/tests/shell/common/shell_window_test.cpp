/*
 * Tests ShellWindow's thread rules with RecordingWindow on a LoopThread. Requests made from
 * another thread are posted to the loop thread in order, and queries wait for its answer. A
 * request made on the loop thread runs at once. A window that is gone refuses requests on its own
 * thread and drops posted ones, and a post the loop refuses is reported. Close is always posted
 * and reaches listeners as close_requested, any of which may veto it; a listener that throws does
 * not stop the others.
 */
#include "shell/common/shell_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "loop_thread.h"

namespace pictavo::shell::common {
namespace {

// A backend window that writes down which requests it carried out, and on which thread.
class RecordingWindow final : public ShellWindow {
 public:
  // Keeps the concrete LoopThread so carry_out and the queries can ask whether they run on it.
  explicit RecordingWindow(LoopThread& thread) : ShellWindow(thread, "main"), thread_(thread) {}
  bool gone() const override { return gone_; }
  void destroy_now() override {
    gone_ = true;
    notify(WindowEventKind::destroyed);
  }

  std::vector<std::string> done;  // the loop thread's only
  bool off_thread = false;
  bool gone_ = false;

 private:
  Status carry_out(const WindowRequest& request) override {
    // The flag stays true once any request has run off the loop thread.
    off_thread = off_thread || !thread_.is_current();
    done.push_back(std::visit(Overloaded{
                                  [](const Show&) { return std::string("show"); },
                                  [](const Hide&) { return std::string("hide"); },
                                  [](const MoveTo& r) { return "move " + std::to_string(r.outer_top_left.x); },
                                  [](const auto&) { return std::string("other"); },
                              },
                              request));
    return {};
  }
  // Answers 2.0 only on the loop thread, so a query run elsewhere would show up as -1.
  Result<double> scale_factor_here() override { return thread_.is_current() ? 2.0 : -1.0; }
  Result<PhysicalPosition> outer_position_here() override { return PhysicalPosition{3, 4}; }
  Result<std::optional<MonitorInfo>> monitor_here() override { return std::optional<MonitorInfo>{}; }
  Result<NativeHandle> native_handle_here() override { return NativeHandle{7}; }

  LoopThread& thread_;
};

struct Fixture {
  LoopThread loop;
  // loop is declared first, so it is built before the window and destroyed after it.
  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>(loop);
  std::vector<std::string> events() {
    // Reading through call also waits until every request posted earlier has run.
    return loop.call([this] { return window->done; });
  }
};

TEST(ShellWindow, RequestsFromAWorkerRunOnTheWindowsThreadInTheOrderMade) {
  Fixture f;
  ASSERT_TRUE(f.window->show());
  // These are posted from the test thread; events() is queued behind them, so all three have run
  // when it reads.
  ASSERT_TRUE(f.window->move_to({10, 20}));
  ASSERT_TRUE(f.window->hide());
  EXPECT_EQ(f.events(), (std::vector<std::string>{"show", "move 10", "hide"}));
  EXPECT_FALSE(f.loop.call([&] { return f.window->off_thread; }));
}

TEST(ShellWindow, ARequestToAWindowThatHasGoneIsRefusedThereAndDroppedFromElsewhere) {
  Fixture f;
  f.loop.call([&] { f.window->gone_ = true; });
  ASSERT_TRUE(f.window->show());  // posted: nobody waits for it
  // On the loop thread the gone window answers at once with an error. The earlier show was
  // dropped, so done stays empty.
  auto here = f.loop.call([&] { return f.window->hide(); });
  ASSERT_FALSE(here);
  EXPECT_EQ(here.error(), "The window has been closed");
  EXPECT_TRUE(f.events().empty());
  // A query waits for its answer, so a gone window's query returns the error even on the test
  // thread.
  auto query = f.window->query_scale_factor();
  ASSERT_FALSE(query);
  EXPECT_EQ(query.error(), "The window has been closed");
}

TEST(ShellWindow, ARequestThatCannotBePostedSaysSo) {
  Fixture f;
  f.loop.refusing = true;
  // Both a plain request and close name the window's label when the post is refused.
  for (const auto& status : {f.window->show(), f.window->close()}) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "The request cannot be posted to the window main");
  }
}

TEST(ShellWindow, AQueryFromAWorkerWaitsForTheWindowsThreadsAnswer) {
  Fixture f;
  auto scale = f.window->query_scale_factor();
  ASSERT_TRUE(scale);
  EXPECT_EQ(*scale, 2.0);
  auto position = f.window->query_outer_position();
  ASSERT_TRUE(position);
  EXPECT_EQ(position->x, 3);
  EXPECT_EQ(*f.window->query_native_handle(), NativeHandle{7});
}

TEST(ShellWindow, CloseIsPostedEvenOnTheWindowsThreadAndAListenerMayVetoIt) {
  Fixture f;
  bool veto = true;
  std::vector<WindowEventKind> heard;
  f.window->listen_window_events([&](WindowEvent& event) {
    heard.push_back(event.kind());
    if (veto) event.veto_close();
  });
  bool gone_at_once = true;
  // close called on the loop thread is still posted, so the window is not gone until the loop
  // reaches that work.
  f.loop.call([&] {
    ASSERT_TRUE(f.window->close());
    gone_at_once = f.window->gone();
  });
  f.loop.drain();
  EXPECT_FALSE(gone_at_once);
  EXPECT_FALSE(f.loop.call([&] { return f.window->gone(); }));  // vetoed

  // veto is changed on the loop thread because the listener reads it there.
  f.loop.call([&] { veto = false; });
  ASSERT_TRUE(f.window->close());
  f.loop.drain();
  EXPECT_TRUE(f.loop.call([&] { return f.window->gone(); }));
  EXPECT_EQ(f.loop.call([&] { return heard; }),
            (std::vector<WindowEventKind>{WindowEventKind::close_requested, WindowEventKind::close_requested,
                                          WindowEventKind::destroyed}));
}

TEST(ShellWindow, AListenerThatThrowsLeavesTheOthersHearingAndItsVetoCounts) {
  Fixture f;
  int later_heard = 0;
  f.window->listen_window_events([](WindowEvent& event) {
    event.veto_close();
    throw std::runtime_error("listener fault");
  });
  f.window->listen_window_events([&](WindowEvent&) { ++later_heard; });
  f.loop.drain();  // the listeners, added from this worker, are posted
  // notify returns true because the throwing listener vetoed before it threw, and the listener
  // after it still ran.
  EXPECT_TRUE(f.loop.call([&] { return f.window->notify(WindowEventKind::close_requested); }));
  EXPECT_EQ(f.loop.call([&] { return later_heard; }), 1);
}

TEST(ShellWindow, AListenerAddedWhileTheEventIsDeliveredHearsOnlyTheNextOne) {
  Fixture f;
  int inner = 0;
  f.loop.call([&] {
    f.window->listen_window_events(
        [&](WindowEvent&) { f.window->listen_window_events([&](WindowEvent&) { ++inner; }); });
    f.window->notify(WindowEventKind::focused);
  });
  EXPECT_EQ(f.loop.call([&] { return inner; }), 0);
  f.loop.call([&] { f.window->notify(WindowEventKind::focused); });
  EXPECT_EQ(f.loop.call([&] { return inner; }), 1);
}

}  // namespace
}  // namespace pictavo::shell::common
