/*
 * Drives CommandTable::dispatch with JSON argument text through three probe commands registered
 * beside the core commands. It checks whether each call is handled, whether it resolves, and the
 * exact refusal text. The fixture records the arguments each probe body receives, so a refused
 * call can be shown never to reach its body. The tables cover numbers, booleans, strings and
 * RegionRect, missing, null and duplicate keys, argument order, a NUL inside the text, and the
 * shortened quoting of long refused values. The last test checks what a few core commands answer.
 */
#include <gtest/gtest.h>

#include "core/core_commands.h"
#include "test_support.h"

namespace pictavo {
namespace {

using testing::AppFixture;
using testing::RecordedAnswer;

// Each test and each table row builds a fresh fixture, so bodies only ever holds the calls of that
// one case.
struct Dispatch : AppFixture {
  CommandTable table;
  std::vector<std::string> bodies;  // what the probe commands were called with

  Dispatch() {
    // The version given here is what app_version answers further down.
    add_core_commands(table, "9.8.7");
    // Takes a u32 width and an f64 ppi. The body records "width/ppi" so a test can see that the
    // body ran.
    table.add<std::uint32_t, double>("probe_numbers", {"width", "ppi"}, [this](shell::App&, std::uint32_t w, double p) {
      bodies.push_back(std::to_string(w) + "/" + std::to_string(p));
      return Result<JsonText>(json_null());
    });
    // Records the four fields joined by commas. Every RegionRect form that runs must therefore
    // produce "1,2,3,4".
    table.add<RegionRect>("probe_rect", {"rect"}, [this](shell::App&, RegionRect r) {
      bodies.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                       std::to_string(r.height));
      return Result<JsonText>(json_null());
    });
    // The order of this argument list decides which bad argument is named when several are wrong.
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
    // dispatch returns false for names it does not know, which leaves the answer to the shell.
    bool handled = table.dispatch(page_call);
    // A handled call must answer exactly once. An unhandled call must not answer at all.
    EXPECT_EQ(answer.answers, handled ? 1 : 0);
    return {handled, answer.resolved, answer.text};
  }
};

TEST(Dispatch, UnknownNamesAreLeftToTheShell) {
  Dispatch d;
  // Names are matched exactly: a change of case, a trailing space and the empty name are all
  // unknown.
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
  // Worked rows: 640.0 and 6.4e2 count as floating point even though they are whole. 4294967295,
  // the u32 maximum, runs, while 4294967296 is refused. A null value counts as a missing key. An
  // array or text that is not JSON is treated as having no keys, so the first argument is reported
  // missing.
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
      {"probe_numbers", "\x01\x02 not json", false,
       "command probe_numbers: argument width: missing required key width"},
      // The first bad argument in table order names the refusal; later ones are not read.
      {"probe_order", R"({"flag":"yes","text":3})", false,
       "command probe_order: argument length: missing required key length"},
      {"probe_order", R"({"length":1,"flag":"true","text":3})", false,
       "command probe_order: argument flag: invalid type: string \"true\", expected a boolean"},
      {"probe_order", R"({"length":1,"flag":true,"text":3})", false,
       "command probe_order: argument text: invalid type: integer 3, expected a string"},
      {"probe_order", R"({"length":1,"flag":true,"text":"","extra":[1]})", true, ""},
      // A repeated argument is refused, also behind repeated keys the command does not read.
      {"probe_numbers", R"({"extra":1,"extra":2,"width":1,"width":7,"ppi":1})", false,
       "command probe_numbers: argument width: duplicate field `width`"},
      {"probe_numbers", R"({"width":1,"ppi":1,"ppi":1})", false,
       "command probe_numbers: argument ppi: duplicate field `ppi`"},
      {"probe_numbers", R"({"width":1,"ppi":1,"extra":1,"extra":1})", true, ""},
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
      // A refused call must never reach the probe's body.
      EXPECT_TRUE(d.bodies.empty());
    }
  }
}

TEST(Dispatch, RegionRectForms) {
  // A RegionRect is accepted as an object with x, y, width and height, where extra keys are
  // ignored, or as an array of exactly four numbers. Each field is read as a u32, so -2 and 3.5
  // are refused. Duplicates inside other objects do not matter, but a repeated "rect" key does.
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
      // Every repeated field is refused, whatever repeats before it; the first in the text is named.
      {"probe_rect", R"({"rect":{"extra":1,"extra":2,"x":1,"x":7,"y":2,"width":3,"height":4}})", false,
       "command probe_rect: argument rect: duplicate field `x`"},
      {"probe_rect", R"({"rect":{"x":1,"y":2,"width":3,"height":4,"height":4}})", false,
       "command probe_rect: argument rect: duplicate field `height`"},
      {"probe_rect", R"({"rect":{"y":2,"y":2,"x":1,"x":1,"width":3,"height":4}})", false,
       "command probe_rect: argument rect: duplicate field `y`"},
      {"probe_rect", R"({"rect":{"x":1,"y":2,"width":3,"height":4,"other":{"x":1,"x":2}}})", true, ""},
      {"probe_rect", R"({"other":{"x":1,"x":2},"rect":{"x":1,"y":2,"width":3,"height":4}})", true, ""},
      {"probe_rect", R"({"rect":{"x":1,"y":2,"width":3,"height":4},"rect":[1,2,3,4]})", false,
       "command probe_rect: argument rect: duplicate field `rect`"},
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
      // Every form that runs describes the same rectangle, so all of them must give the same
      // recorded body.
      EXPECT_EQ(d.bodies, std::vector<std::string>{"1,2,3,4"});
    } else {
      EXPECT_EQ(text, c.error);
    }
  }
}

// The JSON reader stops at a NUL as at the end of the text; the NUL makes the text raw bytes.
TEST(Dispatch, NulAfterTheArgumentObjectIsNotJson) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL and the bytes after it inside the string. A plain char literal
  // would end at the NUL.
  for (const std::string& args : {"{\"width\":640,\"ppi\":1}\0junk"s, "{\"width\":640,\"ppi\":1}\0"s}) {
    Dispatch d;
    auto [handled, resolved, text] = d.call("probe_numbers", args);
    EXPECT_FALSE(resolved);
    EXPECT_EQ(text, "command probe_numbers: argument width: missing required key width");
    EXPECT_TRUE(d.bodies.empty());
  }
  Dispatch d;
  // The same object without the NUL resolves, so the refusal above comes from the NUL alone.
  EXPECT_TRUE(std::get<1>(d.call("probe_numbers", "{\"width\":640,\"ppi\":1}")));
}

// A refused value is quoted by a short prefix only, never echoed whole.
TEST(Dispatch, RefusedValuesAreQuotedByAShortPrefix) {
  // An 8 MiB value would flood the refusal text if it were echoed whole.
  const std::string huge(8 * 1024 * 1024, 'a');
  std::string two_byte;
  // Builds 40 copies of a two-byte UTF-8 character.
  for (int i = 0; i < 40; ++i) two_byte += "\xc3\xa9";
  struct Row {
    std::string args;
    std::string error;
  };
  const Row rows[] = {
      {"{\"width\":\"" + huge + "\",\"ppi\":1}",
       "command probe_numbers: argument width: invalid type: string \"" + std::string(32, 'a') + "...\", expected u32"},
      // Cut before the character that the 32nd byte falls in.
      {"{\"width\":\"x" + two_byte + "\",\"ppi\":1}",
       "command probe_numbers: argument width: invalid type: string \"x" + two_byte.substr(0, 30) +
           "...\", expected u32"},
      {"{\"width\":\"" + std::string(32, 'b') + "\",\"ppi\":1}",
       "command probe_numbers: argument width: invalid type: string \"" + std::string(32, 'b') + "\", expected u32"},
  };
  for (const auto& row : rows) {
    Dispatch d;
    auto [handled, resolved, text] = d.call("probe_numbers", row.args);
    EXPECT_FALSE(resolved);
    EXPECT_EQ(text, row.error);
  }
  Dispatch d;
  auto [handled, resolved, text] = d.call("probe_rect", "{\"rect\":\"" + huge + "\"}");
  // The huge value refused for probe_rect must also give a short text.
  EXPECT_LT(text.size(), 200u);
}

TEST(Dispatch, CoreCommandsAnswerJson) {
  Dispatch d;
  auto [handled, resolved, text] = d.call("app_version", "{}");
  EXPECT_TRUE(resolved);
  EXPECT_EQ(text, "\"9.8.7\"");  // the version it was given, the configuration's

  // A height of 100000 comes back capped at 16384, while the width of 640 is kept.
  std::tie(handled, resolved, text) = d.call("update_selection_size", R"({"width":640,"height":100000})");
  EXPECT_TRUE(resolved);
  EXPECT_NE(text.find("\"selection_width\":640,\"selection_height\":16384,"), std::string::npos);

  // The label "Main" is answered as an unknown window.
  std::tie(handled, resolved, text) = d.call("close_window", R"({"label":"Main"})");
  EXPECT_FALSE(resolved);
  EXPECT_EQ(text, "Unknown window");

  // reopenMain may be left out or null; any other type is refused before the body runs.
  for (const char* args : {R"({"label":"preview"})", R"({"label":"preview","reopenMain":null})",
                           R"({"label":"preview","reopenMain":true})"}) {
    // These three forms all get past argument parsing and reach the body, which answers "Window is
    // missing". The type error below shows the difference.
    std::tie(handled, resolved, text) = d.call("close_window", args);
    EXPECT_FALSE(resolved) << args;
    EXPECT_EQ(text, "Window is missing") << args;
  }
  std::tie(handled, resolved, text) = d.call("close_window", R"({"label":"preview","reopenMain":"yes"})");
  EXPECT_FALSE(resolved);
  EXPECT_EQ(text, "command close_window: argument reopenMain: invalid type: string \"yes\", expected a boolean");

  // reopen_main resolves with the JSON text null.
  std::tie(handled, resolved, text) = d.call("reopen_main", "{}");
  EXPECT_TRUE(resolved);
  EXPECT_EQ(text, "null");
}

}  // namespace
}  // namespace pictavo
