#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/autostart.h"

namespace pictavo::os {
namespace {

namespace fs = std::filesystem;

// The folder is read once per process, as the program does; each case runs in a process of its
// own under CTest, and all of them share one folder when the binary runs alone.
const fs::path& config_home() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/pictavo-autostart-XXXXXX";
    fs::path made = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
    return made / "config";
  }();
  return folder;
}

fs::path entry_file() { return config_home() / "autostart" / "app.test.Pictavo.desktop"; }

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(XdgAutostart, WritesTheEntryWholeAndRemovesIt) {
  auto autostart = make_system_autostart("app.test.Pictavo");
  fs::remove_all(config_home());
  ASSERT_TRUE(autostart->enable("/opt/My Apps/pictavo", {"--minimized"}));
  EXPECT_EQ(read(entry_file()),
            "[Desktop Entry]\nType=Application\nName=Pictavo\nExec=\"/opt/My Apps/pictavo\" --minimized\n");
  struct stat info {};
  ASSERT_EQ(stat(entry_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_TRUE(autostart->enable("/usr/bin/pictavo", {"--minimized"}));  // replaced
  EXPECT_NE(read(entry_file()).find("Exec=/usr/bin/pictavo --minimized\n"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(entry_file().parent_path()), fs::directory_iterator()), 1);

  ASSERT_TRUE(autostart->disable());
  EXPECT_FALSE(fs::exists(entry_file()));
  EXPECT_TRUE(autostart->disable());  // nothing to remove
}

TEST(XdgAutostart, FailuresReadAsTheSystemsText) {
  auto autostart = make_system_autostart("app.test.Pictavo");
  fs::remove_all(config_home());
  fs::create_directories(config_home());
  std::ofstream(config_home() / "autostart") << "a file in the folder's place";
  auto enabled = autostart->enable("/usr/bin/pictavo", {"--minimized"});
  ASSERT_FALSE(enabled);
  EXPECT_EQ(enabled.error(), "Not a directory (os error 20)");
  EXPECT_EQ(autostart->disable().error(), "Not a directory (os error 20)");
  fs::remove_all(config_home());
}

}  // namespace
}  // namespace pictavo::os
