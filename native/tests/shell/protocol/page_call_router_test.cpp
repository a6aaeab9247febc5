#include "shell/protocol/page_call_router.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/memory/memory_shell.h"
#include "shell/protocol/envelope_answer.h"

namespace pictavo::shell::protocol {
namespace {

using nlohmann::json;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class FakeWindow : public ShellCommandWindow {
 public:
  const std::string& label() const override { return label_; }
  bool gone() const override { return gone_; }
  void start_dragging() override { calls.push_back("start_dragging"); }
  bool maximizable() const override { return maximizable_; }
  void toggle_maximize() override { calls.push_back("toggle_maximize"); }
  int scale() const override { return 2; }
  PixelSize size() const override { return {800, 600}; }
  PixelPoint frame_position() const override { return {10, -20}; }
  std::optional<MonitorArea> current_monitor() const override { return std::nullopt; }
  std::vector<MonitorArea> monitors() const override { return {{{0, 0}, {3840, 2160}, 2}}; }
  PixelPoint cursor_position() const override { return {5, 6}; }
  std::string title() const override { return "Pictavo"; }
  bool dark_theme() const override { return false; }
  bool maximized() const override { return false; }
  bool minimized() const override { return false; }
  bool visible() const override { return true; }
  bool focused() const override { return true; }
  bool decorated() const override { return false; }
  bool resizable() const override { return true; }

  std::string label_ = "main";
  bool gone_ = false;
  bool maximizable_ = true;
  std::vector<std::string> calls;
};

class PageCallRouting : public ::testing::Test {
 protected:
  PageCallRouting() {
    builder_.page_call_key = kKey;
    config_.product_name = "Pictavo";
    config_.permissions = {{"main"},
                           {"window.start_dragging", "window.toggle_maximize", "window.available_monitors",
                            "window.inner_position", "app.name", "window.no_such_thing"}};
  }

  // The envelope the page gets, parsed.
  json route(const std::string& message, bool window_open = true) {
    std::string sent;
    int sends = 0;
    {
      EnvelopeAnswer answer([&](const std::string& envelope) {
        sent = envelope;
        ++sends;
      });
      route_page_call(message, builder_, config_, app_, window_open ? &window_ : nullptr, answer);
    }
    EXPECT_EQ(sends, 1) << message;
    return json::parse(sent);
  }
  static std::string call(const std::string& kind, const std::string& name, std::optional<std::string> args = {}) {
    json message{{"key", kKey}, {"kind", kind}, {"name", name}};
    if (args) message["args"] = *args;
    return message.dump();
  }
  static json refused(const std::string& text) { return {{"ok", false}, {"error", text}}; }
  static json resolved(const std::string& json_text) { return {{"ok", true}, {"json", json_text}}; }

  ShellBuilder builder_;
  AppConfig config_;
  memory::MemoryApp app_;
  FakeWindow window_;
  std::vector<std::string> handled_;
};

TEST_F(PageCallRouting, WithoutThisRunsKeyNothingRuns) {
  builder_.command_handler = [this](PageCall& call) {
    handled_.push_back(call.command);
    call.answer.resolve_json("1");
    return true;
  };
  std::string wrong_key(kKey);
  wrong_key.back() = '0';
  for (const std::string& message : std::initializer_list<std::string>{
           "", "not json", "[1,2]", "\"text\"", "null",
           json{{"kind", "command"}, {"name", "get_settings"}}.dump(),                      // no key
           json{{"key", wrong_key}, {"kind", "command"}, {"name", "get_settings"}}.dump(),  // one digit off
           json{{"key", std::string(kKey) + "0"}, {"kind", "command"}, {"name", "get_settings"}}.dump(),  // longer
           json{{"key", std::string(kKey, 10)}, {"kind", "command"}, {"name", "get_settings"}}.dump(),    // a prefix
           json{{"key", 12}, {"kind", "command"}, {"name", "get_settings"}}.dump(),                      // not a string
           json{{"key", {{"key", kKey}}}, {"kind", "command"}, {"name", "get_settings"}}.dump(),         // an object
           json{{"key", json::array({kKey})}, {"kind", "command"}, {"name", "get_settings"}}.dump(),     // an array
           json{{"key", kKey}, {"name", "get_settings"}}.dump(),                                         // no kind
           json{{"key", kKey}, {"kind", "command"}}.dump(),                                              // no name
           json{{"key", kKey}, {"kind", "command"}, {"name", 7}}.dump(), call("other", "get_settings"),  // unknown kind
           call("shell", "window.start_dragging").replace(0, 1, "["),                                    // broken JSON
       }) {
    EXPECT_EQ(route(message), refused("The call was refused")) << message;
  }
  EXPECT_TRUE(handled_.empty());
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(PageCallRouting, CommandsReachTheHandlerWithTheirArguments) {
  std::vector<std::string> args;
  builder_.command_handler = [&](PageCall& call) {
    if (call.command != "get_settings") return false;
    args.push_back(call.args_json);
    call.answer.resolve_json(R"({"a":1})");
    call.answer.reject("a second answer is dropped");
    return true;
  };
  EXPECT_EQ(route(call("command", "get_settings", R"({"x":1})")), resolved(R"({"a":1})"));
  EXPECT_EQ(route(call("command", "get_settings")), resolved(R"({"a":1})"));
  EXPECT_EQ(args, (std::vector<std::string>{R"({"x":1})", "{}"}));
}

TEST_F(PageCallRouting, UnknownFailingAndUnansweredCommands) {
  builder_.command_handler = [](PageCall& call) {
    if (call.command == "throws") throw std::runtime_error("disk full");
    if (call.command == "throws_anything") throw 3;
    if (call.command == "silent") return true;  // claims it but never answers
    return false;
  };
  EXPECT_EQ(route(call("command", "no_such_command")), refused("command no_such_command not found"));
  EXPECT_EQ(route(call("command", "throws")), refused("The command throws failed: disk full"));
  EXPECT_EQ(route(call("command", "throws_anything")), refused("The command throws_anything failed"));
  EXPECT_EQ(route(call("command", "silent")), refused("The call got no answer"));
  builder_.command_handler = nullptr;
  EXPECT_EQ(route(call("command", "get_settings")), refused("command get_settings not found"));
}

TEST_F(PageCallRouting, ACallFromAClosedWindowIsRefused) {
  bool ran = false;
  builder_.command_handler = [&](PageCall&) { return ran = true; };
  EXPECT_EQ(route(call("command", "get_settings"), false), refused("The window has been closed"));
  EXPECT_EQ(route(call("shell", "window.start_dragging"), false), refused("The window has been closed"));
  EXPECT_FALSE(ran);
}

TEST_F(PageCallRouting, ShellCommandsOnlyWhereThePermissionSetAllowsThem) {
  EXPECT_EQ(route(call("shell", "window.start_dragging")), resolved("null"));
  EXPECT_EQ(route(call("shell", "window.is_focused")),
            refused("The shell command window.is_focused is not allowed in the window main"));
  EXPECT_EQ(route(call("shell", "window.no_such_thing")),
            refused("The shell command window.no_such_thing does not exist"));
  window_.label_ = "capture";
  EXPECT_EQ(route(call("shell", "window.start_dragging")),
            refused("The shell command window.start_dragging is not allowed in the window capture"));
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"start_dragging"}));
}

TEST_F(PageCallRouting, ShellCommandAnswers) {
  EXPECT_EQ(route(call("shell", "app.name")), resolved(R"("Pictavo")"));
  EXPECT_EQ(route(call("shell", "window.inner_position")), resolved(R"({"x":10,"y":-20})"));
  EXPECT_EQ(route(call("shell", "window.available_monitors")),
            resolved(R"([{"position":{"x":0,"y":0},"scaleFactor":2,"size":{"height":2160,"width":3840}}])"));
  window_.maximizable_ = false;
  EXPECT_EQ(route(call("shell", "window.toggle_maximize")), refused("The window cannot be maximised"));
  window_.gone_ = true;
  EXPECT_EQ(route(call("shell", "window.start_dragging")), refused("The window has been closed"));
  EXPECT_TRUE(window_.calls.empty());
}

TEST(EnvelopeAnswer, TextThatIsNotUtf8StillMakesAnEnvelope) {
  EXPECT_EQ(rejected_envelope("bad \xff byte"), "{\"error\":\"bad \xEF\xBF\xBD byte\",\"ok\":false}");
  EXPECT_EQ(resolved_envelope("[1]"), R"({"json":"[1]","ok":true})");
}

}  // namespace
}  // namespace pictavo::shell::protocol
