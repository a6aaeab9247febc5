#include "shell/win32/page_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "shell/memory/memory_shell.h"
#include "shell/win32/page_origins.h"
#include "shell/win32/page_resources.h"

namespace pictavo::shell::win32 {
namespace {

using nlohmann::json;

// "<p>main</p>", Brotli-compressed.
constexpr unsigned char kIndex[] = {15, 5, 128, 60, 112, 62, 109, 97, 105, 110, 60, 47, 112, 62, 3};

class FixedWindow final : public protocol::ShellCommandWindow {
 public:
  const std::string& label() const override { return label_; }
  bool gone() const override { return false; }
  void start_dragging() override { ++drags; }
  bool maximizable() const override { return true; }
  void toggle_maximize() override {}
  int scale() const override { return 1; }
  protocol::PixelSize size() const override { return {460, 700}; }
  protocol::PixelPoint frame_position() const override { return {}; }
  std::optional<protocol::MonitorArea> current_monitor() const override { return std::nullopt; }
  std::vector<protocol::MonitorArea> monitors() const override { return {}; }
  protocol::PixelPoint cursor_position() const override { return {}; }
  std::string title() const override { return "Pictavo"; }
  bool dark_theme() const override { return false; }
  bool maximized() const override { return false; }
  bool minimized() const override { return false; }
  bool visible() const override { return true; }
  bool focused() const override { return true; }
  bool decorated() const override { return false; }
  bool resizable() const override { return true; }

  int drags = 0;

 private:
  std::string label_ = "main";
};

class PageBridgeTest : public ::testing::Test {
 protected:
  PageBridgeTest() {
    builder_.page_call_key = "k3y";
    builder_.command_handler = [](PageCall& call) {
      if (call.command != "app_version") return false;
      call.answer.resolve_json("\"2.0.29\"");
      return true;
    };
    config_.permissions.windows = {"main"};
    config_.permissions.commands = {"window.start_dragging"};
  }

  // Every reply the page would get for one message.
  std::vector<json> deliver(const std::string& source, const json& message) {
    std::vector<json> replies;
    deliver_page_message(source, message.dump(), builder_, config_, app_, &window_,
                         [&](const std::string& reply) { replies.push_back(json::parse(reply)); });
    return replies;
  }

  static json call(const std::string& kind, const std::string& name, const std::string& key = "k3y") {
    return {{"id", 7}, {"key", key}, {"kind", kind}, {"name", name}, {"args", "{}"}};
  }

  ShellBuilder builder_;
  AppConfig config_;
  memory::MemoryApp app_;
  FixedWindow window_;
};

TEST_F(PageBridgeTest, EachCallGetsOneReplyNamingItsNumber) {
  const std::string page = page_address("index.html");
  auto replies = deliver(page, call("command", "app_version"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["id"], 7);
  EXPECT_EQ(json::parse(replies[0]["envelope"].get<std::string>()), (json{{"ok", true}, {"json", "\"2.0.29\""}}));

  replies = deliver(page, call("shell", "window.start_dragging"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(window_.drags, 1);

  // Refusals are answers too, once each.
  struct Case {
    const char* name;
    std::string source;
    json message;
    std::string error;
  };
  const Case refusals[] = {
      {"wrong key", page, call("command", "app_version", "other"), "The call was refused"},
      {"another document", "https://example.com/", call("command", "app_version"), "The call was refused"},
      {"a file address", std::string(kFileOrigin) + "/x.html", call("command", "app_version"), "The call was refused"},
      {"unknown command", page, call("command", "nope"), command_not_found_text("nope")},
      {"shell command outside the permission set", page, call("shell", "window.toggle_maximize"),
       "The shell command window.toggle_maximize is not allowed in the window main"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    replies = deliver(c.source, c.message);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["id"], 7);
    EXPECT_EQ(json::parse(replies[0]["envelope"].get<std::string>()), (json{{"ok", false}, {"error", c.error}}));
  }
}

TEST_F(PageBridgeTest, AMessageWithoutACallNumberOrNotAnObjectGetsNoReply) {
  json no_id = call("command", "app_version");
  no_id.erase("id");
  EXPECT_TRUE(deliver(page_address("index.html"), no_id).empty());
  EXPECT_TRUE(deliver(page_address("index.html"), json("text")).empty());
  json text_id = call("command", "app_version");
  text_id["id"] = "7";
  EXPECT_TRUE(deliver(page_address("index.html"), text_id).empty());
}

TEST(PageResources, PagesAndFilesAreAnsweredOnTheirOwnOriginsOnly) {
  PageSet pages;
  pages.files.push_back({"index.html", kIndex, sizeof kIndex, 11});
  namespace fs = std::filesystem;
  const fs::path cache = fs::temp_directory_path() / "pictavo-resources";
  fs::create_directories(cache / "frames");
  std::ofstream(cache / "frames" / "a.png", std::ios::binary) << "PNG";
  const std::string cache_url = std::string(kFileOrigin) + "/" + [&] {
    std::string path = utf8_from_path(cache);
    std::string out;
    for (char c : path) out += c == '\\' ? std::string("%5C") : c == ':' ? std::string("%3A") : std::string(1, c);
    return out;
  }();
  const Result<fs::path> folder = cache;

  auto page = answer_resource(page_address("ruler?mode=x"), pages, folder);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->response.status, 200);
  EXPECT_EQ(page->response.body, "<p>main</p>");  // unknown paths fall back to index.html
  EXPECT_FALSE(page->cross_origin);

  auto file = answer_resource(cache_url + "%5Cframes%5Ca.png", pages, folder);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->response.status, 200);
  EXPECT_EQ(file->response.content_type, "image/png");
  ASSERT_TRUE(file->file);  // read from the opened file as the view asks for it
  char content[8] = {};
  ULONG got = 0;
  file->file->Read(content, sizeof content, &got);
  EXPECT_EQ(std::string(content, got), "PNG");
  EXPECT_TRUE(file->cross_origin);
  EXPECT_NE(header_lines(file->response, true).find(L"Access-Control-Allow-Origin: *\r\n"), std::wstring::npos);

  auto missing = answer_resource(cache_url + "%5Cframes%5Cb.png", pages, folder);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->response.status, 404);
  auto outside = answer_resource(cache_url + "%5C..%5Csettings.json", pages, folder);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->response.status, 403);
  auto no_folder = answer_resource(cache_url + "%5Cframes%5Ca.png", pages, Result<fs::path>(make_error("none")));
  ASSERT_TRUE(no_folder);
  EXPECT_EQ(no_folder->response.status, 403);

  EXPECT_FALSE(answer_resource("https://example.com/index.html", pages, folder));
  EXPECT_FALSE(answer_resource("http://pictavo.localhost/index.html", pages, folder));
  file.reset();  // the view is done with the file: its handle closes
  fs::remove_all(cache);
}

}  // namespace
}  // namespace pictavo::shell::win32
