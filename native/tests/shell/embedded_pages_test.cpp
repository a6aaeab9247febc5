#include "config/app_config.h"
#include "shell/protocol/page_resolver.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pictavo::shell::protocol {
namespace {

std::string source_file(const std::string& name) {
  std::ifstream in(std::string(PICTAVO_PAGES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "'sha256-" + Base64 of the digest of the text with LF line ends + "'".
std::string expected_hash(std::string text) {
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string hash = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return hash;
}

TEST(EmbeddedPages, TheSixteenPageFilesAsTheyStandInTheSourceFolder) {
  auto pages = config::embedded_pages();
  std::vector<std::string> names;
  for (const auto& file : pages.files) names.emplace_back(file.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"i18n.js", "index.html", "main.css", "main.js", "overlay.css", "overlay.html",
                                      "overlay.js", "preview.css", "preview.html", "preview.js", "ruler-settings.html",
                                      "ruler-settings.js", "ruler.css", "ruler.html", "ruler.js", "shared.css"}));
  for (const auto& file : pages.files) {
    auto text = decompress_page(file);
    ASSERT_TRUE(static_cast<bool>(text)) << file.name;
    EXPECT_EQ(*text, source_file(std::string(file.name))) << file.name;
  }
}

TEST(EmbeddedPages, OneHashPerScriptOverItsText) {
  auto pages = config::embedded_pages();
  std::vector<std::string> expected;
  for (const auto& file : pages.files) {
    std::string name(file.name);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0)
      expected.push_back(expected_hash(source_file(name)));
  }
  EXPECT_EQ(expected.size(), 6u);
  EXPECT_EQ(pages.script_hashes, expected);
}

TEST(EmbeddedPages, TheRulerPagesAreServedWithAndWithoutTheirExtension) {
  auto pages = config::embedded_pages();
  for (auto [path, name] : {std::pair{"/ruler", "ruler.html"}, std::pair{"/ruler-settings", "ruler-settings.html"},
                            std::pair{"/ruler.js?v=1", "ruler.js"}}) {
    const EmbeddedFile* file = find_page(pages, path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(file->name, name) << path;
  }
  EXPECT_EQ(content_type_for("ruler-settings.js").rfind("text/javascript", 0), 0u);
  EXPECT_EQ(content_type_for("ruler.css").rfind("text/css", 0), 0u);
}

}  // namespace
}  // namespace pictavo::shell::protocol
