#include "shell/protocol/page_resolver.h"
#include "shell/protocol/page_responses.h"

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
           {"/RULER.html", "main page"},      // names are exact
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

TEST_F(PageSetFixture, ResponsesCarryStatusTypeAndBody) {
  add("index.html", "main page");
  add("main.js", "script");
  auto page = serve_embedded_page(pages_, "/main.js");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/javascript");
  EXPECT_EQ(page.body, "script");
  pages_.files[0].size += 1;
  auto broken = serve_embedded_page(pages_, "/index.html");
  EXPECT_EQ(broken.status, 500);
  EXPECT_EQ(broken.body, "the embedded page index.html cannot be decompressed");
  pages_.files.erase(pages_.files.begin());
  EXPECT_EQ(serve_embedded_page(pages_, "/nothing").status, 404);
}

TEST(RequestUri, HostAndPathWithoutQueryOrFragment) {
  struct Case {
    const char* uri;
    const char* host;
    const char* path;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"pictavo://localhost/overlay.html?mode=color#x", "localhost", "/overlay.html"},
           {"pictavo://localhost", "localhost", "/"},
           {"pictavo://localhost?x=1", "localhost", "/"},
           {"pictavo-file://localhost/home/u/a%20b.bmp", "localhost", "/home/u/a%20b.bmp"},
           {"pictavo://evil.example/index.html", "evil.example", "/index.html"},
           {"pictavo://localhost.evil/index.html", "localhost.evil", "/index.html"},
           {"pictavo:localhost/index.html", "", ""},
       }) {
    auto parts = split_request_uri(c.uri);
    EXPECT_EQ(parts.host, c.host) << c.uri;
    EXPECT_EQ(parts.path, c.path) << c.uri;
  }
}

TEST(ResponseHeaders, TextIsUtf8AndOnlyLocalFilesCrossOrigins) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(response_headers("text/html", false),
            (Headers{{"Cache-Control", "no-store"}, {"Content-Type", "text/html; charset=utf-8"}}));
  EXPECT_EQ(
      response_headers("image/bmp", true),
      (Headers{{"Cache-Control", "no-store"}, {"Content-Type", "image/bmp"}, {"Access-Control-Allow-Origin", "*"}}));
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
