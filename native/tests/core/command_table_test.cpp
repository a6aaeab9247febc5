#include <gtest/gtest.h>

#include "core/core_commands.h"
#include "test_support.h"

namespace pictavo {
namespace {

using testing::AppFixture;
using testing::RecordedAnswer;

struct Dispatch : AppFixture {
  CommandTable table;
  std::vector<std::string> bodies;  // what the probe commands were called with

  Dispatch() {
    add_core_commands(table);
    table.add<std::uint32_t, double>("probe_numbers", {"width", "ppi"}, [this](shell::App&, std::uint32_t w, double p) {
      bodies.push_back(std::to_string(w) + "/" + std::to_string(p));
      return Result<JsonText>(json_null());
    });
    table.add<RegionRect>("probe_rect", {"rect"}, [this](shell::App&, RegionRect r) {
      bodies.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                       std::to_string(r.height));
      return Result<JsonText>(json_null());
    });
    table.add<std::uint32_t, bool, std::string>("probe_order", {"length", "flag", "text"},
                                               [this](shell::App&, std::uint32_t, bool, std::string) {
                                                 bodies.push_back("order");
                                                 return Result<JsonText>(json_null());
                                               });
  }

  // Returns {handled, resolved, text}.
  std::tuple<bool, bool, std::string> call(const std::string& name, const std::string& args) {
    RecordedAnswer answer;
    shell::PageCall page_call{name, args, app, answer};
    bool handled = table.dispatch(page_call);
    EXPECT_EQ(answer.answers, handled ? 1 : 0);
    return {handled, answer.resolved, answer.text};
  }
};

TEST(Dispatch, UnknownNamesAreLeftToTheShell) {
  Dispatch d;
  for (const char* name : {"Get_settings", "get_settings ", "", "GET_SETTINGS", "nope"}) {
    auto [handled, resolved, text] = d.call(name, "{}");
    EXPECT_FALSE(handled) << name;
  }
  EXPECT_EQ(shell::command_not_found_text("nope"), "command nope not found");
}

struct ArgCase {
  const char* command;
  const char* args;
  bool runs;
  const char* error;  // exact refusal text when it does not run
};

TEST(Dispatch, ArgumentTable) {
  const ArgCase cases[] = {
      {"probe_numbers", R"({"width":640,"ppi":12})", true, ""},
      {"probe_numbers", R"({"width":640.0,"ppi":1})", false,
       "command probe_numbers: argument width: invalid type: floating point 640.0, expected u32"},
      {"probe_numbers", R"({"width":6.4e2,"ppi":1})", false,
       "command probe_numbers: argument width: invalid type: floating point 640.0, expected u32"},
      {"probe_numbers", R"({"width":-1,"ppi":1})", false,
       "command probe_numbers: argument width: invalid value: integer -1, expected u32"},
      {"probe_numbers", R"({"width":4294967296,"ppi":1})", false,
       "command probe_numbers: argument width: invalid value: integer 4294967296, expected u32"},
      {"probe_numbers", R"({"width":4294967295,"ppi":1.5})", true, ""},
      {"probe_numbers", R"({"ppi":1})", false, "command probe_numbers: argument width: missing required key width"},
      {"probe_numbers", R"({"width":null,"ppi":1})", false,
       "command probe_numbers: argument width: missing required key width"},
      {"probe_numbers", R"({"width":"640","ppi":1})", false,
       "command probe_numbers: argument width: invalid type: string \"640\", expected u32"},
      {"probe_numbers", R"({"width":1,"ppi":"12"})", false,
       "command probe_numbers: argument ppi: invalid type: string \"12\", expected f64"},
      {"probe_numbers", R"([640, 12])", false, "command probe_numbers: argument width: missing required key width"},
      {"probe_numbers", "\x01\x02 not json", false, "command probe_numbers: argument width: missing required key width"},
      // The first bad argument in table order names the refusal; later ones are not read.
      {"probe_order", R"({"flag":"yes","text":3})", false,
       "command probe_order: argument length: missing required key length"},
      {"probe_order", R"({"length":1,"flag":"true","text":3})", false,
       "command probe_order: argument flag: invalid type: string \"true\", expected a boolean"},
      {"probe_order", R"({"length":1,"flag":true,"text":3})", false,
       "command probe_order: argument text: invalid type: integer 3, expected a string"},
      {"probe_order", R"({"length":1,"flag":true,"text":"","extra":[1]})", true, ""},
      // Commands without arguments ignore the object entirely.
      {"get_settings", R"({"anything":1})", true, ""},
      {"get_settings", "[1,2]", true, ""},
      {"get_settings", "garbage", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    Dispatch d;
    auto [handled, resolved, text] = d.call(c.command, c.args);
    EXPECT_TRUE(handled);
    EXPECT_EQ(resolved, c.runs);
    if (!c.runs) {
      EXPECT_EQ(text, c.error);
      EXPECT_TRUE(d.bodies.empty());
    }
  }
}

TEST(Dispatch, RegionRectForms) {
  const ArgCase cases[] = {
      {"probe_rect", R"({"rect":{"x":1,"y":2,"width":3,"height":4,"other":true}})", true, ""},
      {"probe_rect", R"({"rect":[1,2,3,4]})", true, ""},
      {"probe_rect", R"({"rect":[1,2,3]})", false,
       "command probe_rect: argument rect: invalid length 3, expected struct RegionRect with 4 elements"},
      {"probe_rect", R"({"rect":[1,2,3,4,5]})", false,
       "command probe_rect: argument rect: invalid length 5, expected fewer elements in array"},
      {"probe_rect", R"({"rect":"1,2,3,4"})", false,
       "command probe_rect: argument rect: invalid type: string \"1,2,3,4\", expected struct RegionRect"},
      {"probe_rect", R"({"rect":7})", false,
       "command probe_rect: argument rect: invalid type: integer 7, expected struct RegionRect"},
      {"probe_rect", R"({"rect":{"y":2,"height":4}})", false, "command probe_rect: argument rect: missing field `x`"},
      {"probe_rect", R"({"rect":{"x":1,"y":2,"height":4}})", false,
       "command probe_rect: argument rect: missing field `width`"},
      {"probe_rect", R"({"rect":{"x":1,"x":1,"y":2,"width":3,"height":4}})", false,
       "command probe_rect: argument rect: duplicate field `x`"},
      {"probe_rect", R"({"rect":{"x":1,"y":-2,"width":3,"height":4}})", false,
       "command probe_rect: argument rect: invalid value: integer -2, expected u32"},
      {"probe_rect", R"({"rect":[1,2,3.5,4]})", false,
       "command probe_rect: argument rect: invalid type: floating point 3.5, expected u32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Dispatch d;
    auto [handled, resolved, text] = d.call(c.command, c.args);
    EXPECT_EQ(resolved, c.runs);
    if (c.runs) {
      EXPECT_EQ(d.bodies, std::vector<std::string>{"1,2,3,4"});
    } else {
      EXPECT_EQ(text, c.error);
    }
  }
}

TEST(Dispatch, CoreCommandsAnswerJson) {
  Dispatch d;
  auto [handled, resolved, text] = d.call("app_version", "{}");
  EXPECT_TRUE(resolved);
  EXPECT_EQ(text, "\"2.0.29\"");

  std::tie(handled, resolved, text) = d.call("update_selection_size", R"({"width":640,"height":100000})");
  EXPECT_TRUE(resolved);
  EXPECT_NE(text.find("\"selection_width\":640,\"selection_height\":16384,"), std::string::npos);

  std::tie(handled, resolved, text) = d.call("close_window", R"({"label":"Main"})");
  EXPECT_FALSE(resolved);
  EXPECT_EQ(text, "Unknown window");

  // reopenMain may be left out or null; any other type is refused before the body runs.
  for (const char* args : {R"({"label":"preview"})", R"({"label":"preview","reopenMain":null})",
                           R"({"label":"preview","reopenMain":true})"}) {
    std::tie(handled, resolved, text) = d.call("close_window", args);
    EXPECT_FALSE(resolved) << args;
    EXPECT_EQ(text, "Window is missing") << args;
  }
  std::tie(handled, resolved, text) = d.call("close_window", R"({"label":"preview","reopenMain":"yes"})");
  EXPECT_FALSE(resolved);
  EXPECT_EQ(text, "command close_window: argument reopenMain: invalid type: string \"yes\", expected a boolean");

  std::tie(handled, resolved, text) = d.call("reopen_main", "{}");
  EXPECT_TRUE(resolved);
  EXPECT_EQ(text, "null");
}

}  // namespace
}  // namespace pictavo
