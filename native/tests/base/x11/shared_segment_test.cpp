// When a shared segment is marked for removal, and that it never outlives its owner: the system
// keeps an unmarked segment after the process ends.
#include "base/x11/shared_segment.h"

#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>

#include "support/shared_segments.h"

namespace pictavo::x11 {
namespace {

bool marked(int id) {
  shmid_ds status{};
  return shmctl(id, IPC_STAT, &status) == 0 && (status.shm_perm.mode & SHM_DEST) != 0;
}

TEST(SharedSegment, IsMarkedForRemovalWhenAskedAndGoesWithItsOwner) {
  struct Case {
    SharedSegment::Removal removal;
    bool marked_when_made;
  };
  for (Case c : {Case{SharedSegment::Removal::at_once, true}, Case{SharedSegment::Removal::when_marked, false}}) {
    auto made = SharedSegment::create(4096, c.removal);
    ASSERT_TRUE(made) << made.error();
    const int id = (*made)->id();
    EXPECT_EQ(testing::own_segments()[id].bytes, 4096u);
    EXPECT_EQ(marked(id), c.marked_when_made);
    (*made)->data()[4095] = 1;  // mapped here, all of it
    made->reset();
    EXPECT_EQ(testing::own_segments().count(id), 0u) << "left behind";
  }
  auto kept = SharedSegment::create(64, SharedSegment::Removal::when_marked);
  ASSERT_TRUE(kept);
  (*kept)->mark_for_removal();
  EXPECT_TRUE(marked((*kept)->id()));
  EXPECT_EQ(testing::own_segments()[(*kept)->id()].attached, 1);  // still mapped until it goes
}

TEST(SharedSegment, ARefusedSizeGivesTheSystemsReason) {
  auto refused = SharedSegment::create(SIZE_MAX, SharedSegment::Removal::at_once);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("(os error "), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace pictavo::x11
