#include "base/spare_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace pictavo {
namespace {

using namespace std::chrono_literals;
using Buffer = std::shared_ptr<int>;

// Polls, since the spare goes on the keeper's thread; a broken keeper fails after 10 s.
bool let_go_within(SpareBuffer<Buffer>& spare, const std::weak_ptr<int>& buffer) {
  for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
    if (spare.spare_bytes() == 0 && buffer.expired()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(SpareBuffer, AnUnusedSpareIsLetGoAfterItsTimeAndTheNextWaitStartsAgain) {
  SpareBuffer<Buffer> spare(20ms);
  spare.take(8);
  auto first = std::make_shared<int>(1);
  std::weak_ptr<int> first_seen = first;
  spare.give_back(std::move(first), 8);
  EXPECT_TRUE(let_go_within(spare, first_seen));
  EXPECT_FALSE(spare.take(8).has_value());

  // The keeper outlives its first spare and lets the next one go as well.
  auto second = std::make_shared<int>(2);
  std::weak_ptr<int> second_seen = second;
  spare.give_back(std::move(second), 8);
  EXPECT_TRUE(let_go_within(spare, second_seen));
}

TEST(SpareBuffer, ASpareWithinItsTimeServesAndTheKeeperStopsWithTheBuffer) {
  std::weak_ptr<int> kept_seen;
  {
    SpareBuffer<Buffer> spare(std::chrono::hours(1));
    spare.take(8);
    auto kept = std::make_shared<int>(3);
    kept_seen = kept;
    spare.give_back(std::move(kept), 8);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(spare.spare_bytes(), 8u);
    std::optional<Buffer> taken = spare.take(8);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(**taken, 3);
    spare.give_back(std::move(*taken), 8);
    // Leaving the scope must not wait out the hour.
  }
  EXPECT_TRUE(kept_seen.expired());
}

}  // namespace
}  // namespace pictavo
