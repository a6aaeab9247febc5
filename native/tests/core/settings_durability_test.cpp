// Saves killed at random moments: the file must always hold one whole record, and no temporary
// file a killed save left behind is ever read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "base/durable_file.h"
#include "core/settings_file.h"
#include "core/settings_json.h"
#include "test_support.h"

extern char** environ;

namespace pictavo {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 300;

// Starts the save loop and returns once its first save is done.
pid_t start_save_loop(const fs::path& folder) {
  int channel[2];
  EXPECT_EQ(::pipe(channel), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, channel[0]);
  std::string program = PICTAVO_SAVE_LOOP;
  std::string folder_text = folder.string();
  char* argv[] = {program.data(), folder_text.data(), nullptr};
  pid_t child = -1;
  EXPECT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(channel[1]);
  char ready[6];
  EXPECT_EQ(::read(channel[0], ready, sizeof ready), 6);  // waits for the first save
  ::close(channel[0]);
  return child;
}

TEST(SettingsDurability, SavesKilledAtRandomMomentsAlwaysLeaveOneWholeRecord) {
  testing::TempDir dir;
  shell::memory::MemoryApp app;
  app.config_folder = dir.path() / "cfg";
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 4000);
  int leftovers_seen = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    pid_t child = start_save_loop(app.config_folder.value());
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));  // only picks the moment
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop stopped by itself";

    std::string text = testing::read_file(app.config_folder.value() / "settings.json");
    auto stored = deserialize_settings(text);
    ASSERT_TRUE(stored.ok()) << text;
    ASSERT_EQ(stored->selection_width, stored->selection_height);
    ASSERT_EQ(stored->language, stored->selection_width % 2 == 1 ? "nl" : "en");

    // A leftover temporary may hold a newer, whole record: it must not be what the load takes.
    for (const auto& entry : fs::directory_iterator(app.config_folder.value())) {
      if (is_temporary_name(entry.path().filename().string(), "settings.json")) {
        ++leftovers_seen;
        testing::write_file(entry.path(), R"({"language":"xx","ruler_compacted":true,"ruler_readout_fit":true})");
      }
    }
    Settings loaded = load_settings(app);
    ASSERT_EQ(loaded, *stored);
    for (const auto& entry : fs::directory_iterator(app.config_folder.value())) {
      ASSERT_EQ(entry.path().filename(), "settings.json");
    }
  }
  std::printf("kills that left a temporary file: %d of %d\n", leftovers_seen, kRounds);
}

}  // namespace
}  // namespace pictavo
