/*
 * Checks that the command table sends page calls by name to the ruler bodies. Each call goes
 * through a CommandTable filled by add_ruler_commands and records its answer. The window effects
 * show up only after the app settles.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ruler/ruler_commands.h"
#include "ruler/ruler_fixture.h"
#include "ruler/ruler_windows.h"

namespace pictavo {
namespace {

using testing::RecordedAnswer;
using testing::RulerApp;

TEST(RulerCommands, ThePagesReachTheBodiesByName) {
  CommandTable table;
  add_ruler_commands(table);
  RulerApp f;
  f.app.add_window(ruler_window_spec(default_settings()));
  // Dispatches one page call by name and returns what was recorded. The EXPECT inside makes an
  // unknown name fail the test, not just the call.
  auto call = [&](const char* name, const char* args) {
    RecordedAnswer answer;
    shell::PageCall page_call{name, args, f.app, answer};
    EXPECT_TRUE(table.dispatch(page_call));
    return answer;
  };
  auto shown = call("show_ruler", "{}");
  EXPECT_TRUE(shown.resolved);
  EXPECT_EQ(shown.text, "null");
  auto panel = call("show_ruler_settings", R"({"x": 10.5, "y": 3})");
  EXPECT_EQ(panel.text, "null");
  auto resized = call(
      "resize_ruler",
      R"({"horizontal": false, "length": 500, "thickness": 60, "ppi": 72.6, "topUnit": "px", "bottomUnit": "cm"})");
  ASSERT_TRUE(resized.resolved) << resized.text;
  auto answer = nlohmann::json::parse(resized.text);
  EXPECT_EQ(answer["ruler_length"], 500);
  EXPECT_EQ(answer["ruler_horizontal"], false);
  // Unit names are matched exactly, so "Px" is refused with the message meant for the page.
  auto bad =
      call("resize_ruler",
           R"({"horizontal": true, "length": 500, "thickness": 60, "ppi": 96, "topUnit": "Px", "bottomUnit": "cm"})");
  EXPECT_FALSE(bad.resolved);
  EXPECT_EQ(bad.text, "Choose pixels or centimeters for each ruler edge");
  // Window work is queued, so the panel and the ruler's new 500 height appear only after settle
  // runs it.
  f.app.settle();
  EXPECT_TRUE(f.app.window("ruler-settings"));
  EXPECT_EQ(f.app.window("ruler")->record.logical_size->height, 500);
}

}  // namespace
}  // namespace pictavo
