#include <gtest/gtest.h>

#include <stdexcept>

#include "base/guarded.h"

namespace pictavo {
namespace {

TEST(Guarded, ExceptionInsideAHolderBreaksTheLockForGood) {
  Guarded<int> state(1, LockTexts{"to change", "to read"});
  {
    auto lock = state.lock_to_change();
    ASSERT_TRUE(lock.ok());
    **lock = 2;
  }
  EXPECT_FALSE(state.broken());
  EXPECT_THROW(
      {
        auto lock = state.lock_to_change();
        **lock = 3;
        throw std::runtime_error("failed while holding");
      },
      std::runtime_error);
  EXPECT_TRUE(state.broken());
  EXPECT_EQ(state.lock_to_change().error(), "to change");
  EXPECT_EQ(state.lock_to_read().error(), "to read");
  EXPECT_EQ(state.lock_to_read().error(), "to read");  // still broken, and not left locked
}

TEST(Guarded, AnExceptionThatStartedBeforeTheLockDoesNotBreakIt) {
  Guarded<int> state(1, LockTexts{"c", "r"});
  struct TakesLockWhileUnwinding {
    Guarded<int>& state;
    ~TakesLockWhileUnwinding() {
      auto lock = state.lock_to_change();
      if (lock) **lock = 5;
    }
  };
  try {
    TakesLockWhileUnwinding guard{state};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(state.broken());
}

}  // namespace
}  // namespace pictavo
