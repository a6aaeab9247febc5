#include "os/linux/desktop_entry.h"

#include <glib.h>
#include <gtest/gtest.h>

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

TEST(DesktopEntry, ProgramPathsComeBackUnchanged) {
  for (const char* path : {"/usr/bin/pictavo", "/opt/My Apps/pictavo", "/home/a/it's \"here\"/pictavo",
                           "/x/$HOME/`id`/pictavo", "/x/back\\slash/pictavo", "/x/100%/%f %u/pictavo",
                           "/x/tab\there/new\nline", "/x/~;&|<>*?#()/pictavo", "/x/\\$`\"\\\\/p"}) {
    auto entry = application_entry("Pictavo", path, {"--minimized"});
    ASSERT_TRUE(entry) << path;
    EXPECT_EQ(desktop_argv(*entry), (std::vector<std::string>{path, "--minimized"})) << *entry;
  }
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
