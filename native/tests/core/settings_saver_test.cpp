#include "core/settings_saver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pictavo {
namespace {

// A disk that takes its time, recording what reached it.
struct SlowDisk {
  std::mutex mutex;
  std::vector<std::string> written;
  Status write(const std::string& text) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard lock(mutex);
    written.push_back(text);
    return {};
  }
};

TEST(SettingsSaver, ABurstIsWrittenAsItsLastStateWithoutWaitingForTheDisk) {
  SlowDisk disk;
  SettingsSaver saver([&](const std::string& text) { return disk.write(text); });
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) saver.submit("change " + std::to_string(i));
  // A thousand writes would take 20 s; handing them over takes no write at all.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  saver.flush();
  std::lock_guard lock(disk.mutex);
  ASSERT_FALSE(disk.written.empty());
  EXPECT_LE(disk.written.size(), 2u) << "the first change may be on its way before the rest arrive";
  EXPECT_EQ(disk.written.back(), "change 999");
}

TEST(SettingsSaver, WhatWaitsIsWrittenBeforeItStopsAndAFailureIsTold) {
  SlowDisk disk;
  ::testing::internal::CaptureStderr();
  {
    SettingsSaver saver([&](const std::string& text) -> Status {
      if (text == "refused") return make_error("Permission denied (os error 13)");
      return disk.write(text);
    });
    saver.submit("refused");
    saver.flush();
    saver.submit("first");
    saver.submit("last");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Pictavo: the settings could not be saved: Permission denied (os error 13)\n");
  ASSERT_FALSE(disk.written.empty());
  EXPECT_EQ(disk.written.back(), "last");
}

TEST(SettingsSaver, FlushWithNothingHandedOverReturnsAtOnce) {
  std::atomic<int> writes{0};
  SettingsSaver saver([&](const std::string&) -> Status {
    ++writes;
    return {};
  });
  saver.flush();
  EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace pictavo
