#include "shell/protocol/page_resolver.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace pictavo::shell::protocol {
namespace {

// A page set whose files hold their own names as text.
class PageSetFixture : public ::testing::Test {
 protected:
  void add(const std::string& name, const std::string& text) {
    std::string& packed = storage_.emplace_back(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
    std::size_t size = packed.size();
    ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(packed.data())));
    names_.push_back(name);
    pages_.files.push_back({names_.back(), reinterpret_cast<const unsigned char*>(packed.data()), size, text.size()});
  }
  std::string served(const std::string& path) {
    const EmbeddedFile* file = find_page(pages_, path);
    if (!file) return "<none>";
    auto text = decompress_page(*file);
    return text ? *text : "<broken>";
  }

  PageSet pages_;
  std::deque<std::string> storage_;
  std::deque<std::string> names_;
};

TEST_F(PageSetFixture, LooksUpThePathThenTheFallbacksInOrder) {
  add("index.html", "main page");
  add("ruler.html", "ruler page");
  add("ruler-settings.html", "ruler settings page");
  add("main.js", "script");
  add("docs/index.html", "docs index");
  add("ruler", "a file named ruler");
  struct Case {
    const char* path;
    const char* page;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/ruler.html", "ruler page"},
           {"/ruler-settings", "ruler settings page"},
           {"/overlay.html?mode=region", "main page"},  // absent here: the main page
           {"/ruler.html?x=1#top", "ruler page"},
           {"/main.js", "script"},
           {"/docs", "docs index"},
           {"/", "main page"},
           {"", "main page"},
           {"/no/such/page", "main page"},
           {"/RULER.html", "main page"},  // names are exact
           {"/ruler", "a file named ruler"},  // the path itself comes before ".html"
       }) {
    EXPECT_EQ(served(c.path), c.page) << c.path;
  }
}

TEST_F(PageSetFixture, WithoutAnIndexAnUnknownPathFindsNothing) {
  add("ruler.html", "ruler page");
  EXPECT_EQ(find_page(pages_, "/nothing"), nullptr);
  EXPECT_EQ(served("/ruler"), "ruler page");
}

TEST_F(PageSetFixture, ACorruptFileIsAnErrorNotGarbage) {
  add("index.html", "main page");
  pages_.files[0].size += 1;  // the stored size no longer matches
  EXPECT_FALSE(decompress_page(pages_.files[0]).ok());
}

TEST(ContentType, ByExtension) {
  EXPECT_EQ(content_type_for("index.html"), "text/html");
  EXPECT_EQ(content_type_for("main.js"), "text/javascript");
  EXPECT_EQ(content_type_for("shared.css"), "text/css");
  EXPECT_EQ(content_type_for("capture-1-2.bmp"), "image/bmp");
  EXPECT_EQ(content_type_for("preview-1-2.png"), "image/png");
  EXPECT_EQ(content_type_for("notes"), "application/octet-stream");
}

}  // namespace
}  // namespace pictavo::shell::protocol
