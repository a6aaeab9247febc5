#include "os/linux/desktop_entry.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace pictavo::os {
namespace {

// The Exec line read back the way GLib's desktop entries do it: the key file's escapes, then
// field codes ("%%" is the only one written), then shell-style splitting.
std::vector<std::string> desktop_argv(const std::string& entry) {
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
  if (!g_key_file_load_from_data(file.get(), entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr))
    return {"<bad file>"};
  gchar* exec = g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr);
  if (exec == nullptr) return {"<no Exec>"};
  std::string expanded;
  for (const gchar* c = exec; *c != '\0'; ++c) {
    if (*c == '%') {
      if (c[1] != '%') return {"<field code>"};
      ++c;
    }
    expanded.push_back(*c);
  }
  g_free(exec);
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(expanded.c_str(), nullptr, &argv, nullptr)) return {"<unparsable>"};
  std::vector<std::string> parts(argv, argv + g_strv_length(argv));
  g_strfreev(argv);
  return parts;
}

// What runs in the end: a shell started with `sh -c 'exec "$0" "$@"'` runs its next argument.
std::vector<std::string> started_argv(std::vector<std::string> argv) {
  const std::vector<std::string> shell{"/bin/sh", "-c", "exec \"$0\" \"$@\""};
  if (argv.size() > shell.size() && std::equal(shell.begin(), shell.end(), argv.begin()))
    argv.erase(argv.begin(), argv.begin() + static_cast<std::ptrdiff_t>(shell.size()));
  return argv;
}

TEST(DesktopEntry, ProgramPathsComeBackUnchanged) {
  for (const char* path : {"/usr/bin/pictavo", "/opt/My Apps/pictavo", "/home/a/it's \"here\"/pictavo",
                           "/x/$HOME/`id`/pictavo", "/x/back\\slash/pictavo", "/x/100%/%f %u/pictavo",
                           "/x/tab\there/new\nline", "/x/~;&|<>*?#()/pictavo", "/x/\\$`\"\\\\/p", "/x/a=b%/pictavo"}) {
    auto entry = application_entry("Pictavo", path, {"--minimized"});
    ASSERT_TRUE(entry) << path;
    EXPECT_EQ(started_argv(desktop_argv(*entry)), (std::vector<std::string>{path, "--minimized"})) << *entry;
  }
}

// GLib refuses an entry whose program it cannot find, and looks before it undoes "%%".
TEST(DesktopEntry, GLibAcceptsAProgramWhosePathHoldsAPercentSign) {
  char pattern[] = "/tmp/pictavo-entry-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  for (const char* folder : {"plain", "100% mine", "%f %u", "a \"$b\" 50%"}) {
    SCOPED_TRACE(folder);
    const auto program = root / folder / "pictavo";
    std::filesystem::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    auto entry = application_entry("Pictavo", program, {"--minimized"});
    ASSERT_TRUE(entry);
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
    ASSERT_TRUE(g_key_file_load_from_data(file.get(), entry->data(), entry->size(), G_KEY_FILE_NONE, nullptr));
    GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(file.get());
    EXPECT_NE(info, nullptr) << *entry;
    if (info) g_object_unref(info);
    EXPECT_EQ(started_argv(desktop_argv(*entry)), (std::vector<std::string>{program.string(), "--minimized"}));
  }
  std::filesystem::remove_all(root);
}

TEST(DesktopEntry, HasTheApplicationKeysAndQuotesOnlyWhereNeeded) {
  auto entry = application_entry("Pictavo", "/opt/My Apps/pictavo", {"--minimized"});
  ASSERT_TRUE(entry);
  EXPECT_EQ(*entry, "[Desktop Entry]\nType=Application\nName=Pictavo\nExec=\"/opt/My Apps/pictavo\" --minimized\n");
  EXPECT_EQ(exec_value({"/usr/bin/pictavo", "--minimized"}), "/usr/bin/pictavo --minimized");
  EXPECT_EQ(exec_value({"/a\\b"}), "\"/a\\\\\\\\b\"");  // four backslashes for one
  EXPECT_EQ(exec_value({"/a$b"}), "\"/a\\\\$b\"");
}

TEST(DesktopEntry, APathThatIsNotUtf8IsRefused) {
  auto entry = application_entry("Pictavo", "/x/\xff/pictavo", {"--minimized"});
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace pictavo::os
