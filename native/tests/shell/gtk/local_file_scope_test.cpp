#include "shell/gtk/local_file_scope.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace pictavo::shell::gtk {
namespace {

namespace fs = std::filesystem;

std::string contents_of(int fd) {
  std::string out;
  char buffer[256];
  for (ssize_t got; (got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(out.size()))) > 0;)
    out.append(buffer, got);
  return out;
}

class LocalFileScope : public ::testing::TestWithParam<LocalFileWalk> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pictavo-scope-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    cache_ = base_ / "cache" / "app.pictavo.Pictavo";
    fs::create_directories(cache_ / "frames" / "sub");
    fs::create_directories(base_ / "config");
    write(cache_ / "frames" / "capture 1.bmp", "frame");
    write(cache_ / "frames" / "sub" / "inside.bmp", "inside");
    write(cache_ / "top.png", "top");
    write(base_ / "config" / "settings.json", "settings");
    write(base_ / "cache" / "other.txt", "other");
    fs::create_symlink(base_ / "config" / "settings.json", cache_ / "frames" / "link-out.json");
    fs::create_symlink(base_ / "config", cache_ / "frames" / "dir-out");
    fs::create_symlink(cache_ / "top.png", cache_ / "frames" / "link-in.png");
    fs::create_symlink("../top.png", cache_ / "frames" / "relative-in.png");
    // A second name of a file outside: the path check cannot see where it leads.
    fs::create_hard_link(base_ / "config" / "settings.json", cache_ / "frames" / "hard-out.json");
    fs::create_directories(base_ / "cache" / "app.pictavo.PictavoX");
    write(base_ / "cache" / "app.pictavo.PictavoX" / "sibling.txt", "sibling");
  }
  void TearDown() override { fs::remove_all(base_); }
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  LocalFile open(const std::string& url_path) { return open_local_file(url_path, cache_, GetParam()); }

  fs::path base_;
  fs::path cache_;
};

TEST_P(LocalFileScope, ServesRegularFilesAtAnyDepthBelowTheCacheFolder) {
  auto frame = open(cache_.string() + "/frames/capture%201.bmp");
  ASSERT_TRUE(frame.allowed);
  EXPECT_EQ(contents_of(frame.fd.get()), "frame");
  EXPECT_EQ(frame.size, 5u);
  EXPECT_EQ(frame.name, "capture 1.bmp");
  EXPECT_TRUE(open(cache_.string() + "/top.png").allowed);
  EXPECT_TRUE(open(cache_.string() + "/frames/sub/inside.bmp").allowed);
}

TEST_P(LocalFileScope, ACacheFolderReachedThroughALinkStillServes) {
  fs::path moved = base_ / "elsewhere";
  fs::rename(base_ / "cache", moved);
  fs::create_symlink(moved, base_ / "cache");
  auto frame = open(cache_.string() + "/frames/capture%201.bmp");
  ASSERT_TRUE(frame.allowed);
  EXPECT_EQ(contents_of(frame.fd.get()), "frame");
  // The same file named by the real location of the cache folder.
  EXPECT_TRUE(open((moved / "app.pictavo.Pictavo").string() + "/frames/capture%201.bmp").allowed);
}

TEST_P(LocalFileScope, RefusesEverythingOutsideItAndEveryLinkBelowIt) {
  std::string c = cache_.string();
  std::string b = base_.string();
  for (const std::string& path : std::initializer_list<std::string>{
           b + "/config/settings.json",                              // the settings file
           c + "/../../config/settings.json",                        // climbing out
           c + "/frames/%2e%2e/%2e%2e/%2e%2e/config/settings.json",  // encoded dots
           c + "/frames/./capture%201.bmp",                          // a dot segment
           c + "/frames/link-out.json",                              // a link that leads out
           c + "/frames/dir-out/settings.json",                      // a folder link that leads out
           c + "/frames/link-in.png",                                // links below the folder, even inward
           c + "/frames/relative-in.png",
           c + "/frames/hard-out.json",                    // a hard link to a file outside
           c + "%2Fframes%2Fcapture%201.bmp",              // encoded separators
           c + "//frames/capture%201.bmp",                 // doubled separator
           c + "/frames/capture%201.bmp/",                 // trailing separator
           c + "/frames/capture%001.bmp",                  // encoded NUL
           c + "/frames/capture%2",                        // broken escape
           b + "/cache/app.pictavo.PictavoX/sibling.txt",  // a sibling sharing the prefix
           b + "/cache/other.txt",
           c,                                      // the folder itself
           c + "/frames",                          // a folder, not a file
           std::string("frames/capture%201.bmp"),  // relative
           std::string(),
       }) {
    auto file = open(path);
    EXPECT_FALSE(file.allowed) << path;
    EXPECT_FALSE(file.fd.valid()) << path;
  }
}

TEST_P(LocalFileScope, TellsAMissingFileInsideFromARefusal) {
  EXPECT_EQ(open(cache_.string() + "/frames/none.bmp").refusal, LocalFileRefusal::not_found);
  EXPECT_EQ(open(base_.string() + "/config/none.json").refusal, LocalFileRefusal::outside_scope);
  EXPECT_EQ(open(cache_.string() + "/frames/dir-out/none.json").refusal, LocalFileRefusal::outside_scope);
}

TEST_P(LocalFileScope, NoCacheFolderMeansNothingIsServed) {
  fs::remove_all(cache_);
  EXPECT_FALSE(open(cache_.string() + "/frames/capture%201.bmp").allowed);
}

// A FIFO in place of a served file: opening it must neither wait for a writer nor serve it.
TEST_P(LocalFileScope, AFifoIsRefusedWithoutBlocking) {
  fs::path fifo = cache_ / "frames" / "capture 1.bmp";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto opened = std::async(std::launch::async, [&] { return open(cache_.string() + "/frames/capture%201.bmp"); });
  if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Release the blocked open so the test ends, then fail.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    FAIL() << "opening a FIFO blocked";
  }
  auto file = opened.get();
  EXPECT_FALSE(file.allowed);
  EXPECT_EQ(file.refusal, LocalFileRefusal::not_found);
}

// A folder on the path swapped back and forth with a link to an outside folder while files are
// opened: every open either serves the inside file or is refused, never the outside one.
TEST_P(LocalFileScope, AFolderSwappedForALinkNeverLeaksAnOutsideFile) {
  fs::path outside = base_ / "outside";
  fs::create_directories(outside);
  write(outside / "inside.bmp", "OUTSIDE");
  fs::path sub = cache_ / "frames" / "sub";
  fs::path parked = cache_ / "frames" / "sub-parked";
  fs::path link = cache_ / "frames" / "sub-link";
  fs::create_symlink(outside, link);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      // sub is the real folder, then the link, then the real folder again.
      std::rename(sub.c_str(), parked.c_str());
      std::rename(link.c_str(), sub.c_str());
      std::rename(sub.c_str(), link.c_str());
      std::rename(parked.c_str(), sub.c_str());
    }
  });
  int served = 0, refused = 0, leaked = 0;
  std::string url = cache_.string() + "/frames/sub/inside.bmp";
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    auto file = open(url);
    if (!file.allowed) {
      ++refused;
      continue;
    }
    std::string got = contents_of(file.fd.get());
    if (got == "inside") ++served;
    else ++leaked;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0);
  EXPECT_GT(served + refused, 100);
  RecordProperty("served", served);
  RecordProperty("refused", refused);
}

INSTANTIATE_TEST_SUITE_P(Walks, LocalFileScope,
                         ::testing::Values(LocalFileWalk::automatic, LocalFileWalk::component_walk),
                         [](const auto& walk) {
                           return walk.param == LocalFileWalk::automatic ? "Kernel" : "ComponentWalk";
                         });

}  // namespace
}  // namespace pictavo::shell::gtk
