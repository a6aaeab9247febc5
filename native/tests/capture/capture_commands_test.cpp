/*
 * Drives the capture page commands through a CommandTable, as a page would, and compares each
 * answer's resolved flag and text. It covers both rect forms of complete_region and its refusal of
 * malformed or too small rects, and start_tool's answer. It also covers the key order and escaping
 * of get_capture and get_preview's use of the live settings. The save, folder choice and folder
 * opening commands run against the fake dialogs and desktop.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/utf8_path.h"
#include "capture/capture_commands.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

// Through the dispatcher, as a page calls: resolved or not, and the text of the answer.
std::pair<bool, std::string> call(CaptureFixture& f, const std::string& name, const std::string& args) {
  // Each call builds a fresh table filled by add_capture_commands. dispatch must find the name,
  // and the pair returned is whatever the command recorded into RecordedAnswer.
  CommandTable table;
  add_capture_commands(table);
  RecordedAnswer answer;
  shell::PageCall page_call{name, args, f.app, answer};
  EXPECT_TRUE(table.dispatch(page_call));
  return {answer.resolved, answer.text};
}

std::pair<bool, std::string> answered(std::string text) { return {true, std::move(text)}; }
std::pair<bool, std::string> refused(std::string text) { return {false, std::move(text)}; }

// Paths are compared in their JSON string form, so separators and escaping match what the commands
// write.
std::string json_text(const std::filesystem::path& path) { return nlohmann::json(utf8_from_path(path)).dump(); }

TEST(CompleteRegionCommand, ReadsTheArrayFormLikeTheObject) {
  CaptureFixture f;
  f.store_capture(400, 300);
  EXPECT_EQ(call(f, "complete_region", R"({"rect":[10,20,300,200]})"), answered("null"));
  EXPECT_EQ(f.preview()->image.width, 300u);
  // store_capture makes pixel (x, y) start with the bytes x and y, so a first preview pixel of 10,
  // 20 shows the crop began at the rect's corner.
  EXPECT_EQ(f.preview()->image.pixels[0], 10);
  EXPECT_EQ(f.preview()->image.pixels[1], 20);
  f.store_capture(400, 300);  // the next overlay's: the first has completed
  EXPECT_TRUE(call(f, "complete_region", R"({"rect":{"x":1,"y":2,"width":30,"height":40,"extra":true}})").first);
  EXPECT_EQ(f.preview()->image.height, 40u);
  // Three numbers, a missing height and a negative x are each refused while the arguments are
  // read.
  EXPECT_FALSE(call(f, "complete_region", R"({"rect":[10,20,300]})").first);
  EXPECT_FALSE(call(f, "complete_region", R"({"rect":{"x":1,"y":2,"width":30}})").first);
  EXPECT_FALSE(call(f, "complete_region", R"({"rect":{"x":-1,"y":2,"width":30,"height":40}})").first);
  EXPECT_EQ(f.preview()->image.height, 40u) << "refused arguments change nothing";
  // A width of 1 gets past argument reading but is refused by the command itself, and its text is
  // the answer.
  EXPECT_EQ(call(f, "complete_region", R"({"rect":[0,0,1,50]})"), refused("The selection is too small"));
}

TEST(StartToolCommand, AnswersNullOrTheRefusal) {
  CaptureFixture f;
  EXPECT_EQ(call(f, "start_tool", R"({"mode":"magnifier"})"), answered("null"));
  EXPECT_EQ(call(f, "start_tool", R"({"mode":"ruler"})"), refused("Unknown tool"));
}

TEST(GetCaptureCommand, WritesTheKeysInPageOrder) {
  Settings settings = default_settings();
  settings.language = "NL";
  settings.selection_width = 5000;
  settings.selection_height = 7;
  CaptureFixture f(settings);
  {
    Capture capture;
    capture.image = std::make_shared<const RgbaImage>(RgbaImage{1280, 1024, {}});
    capture.image_path = "/cache/frames/capture-1-2.bmp";
    capture.screen_x = -1280;
    capture.screen_y = -56;
    // The first title has quotes that must come out escaped. The second holds a byte that is not
    // valid UTF-8, which the expected text shows replaced rather than failing the call.
    capture.windows = {{1, 2, 300, 400, "Caf\xc3\xa9 \"menu\""}, {0, 0, 40, 40, "bad \xff byte"}};
    auto lock = f.app.get_state<CaptureState>().lock_to_change();
    **lock = std::move(capture);
  }
  const std::string expected =
      "{\"imagePath\":\"/cache/frames/capture-1-2.bmp\",\"width\":1280,\"height\":1024,\"screenX\":-1280,"
      "\"screenY\":-56,\"selectionWidth\":5000,\"selectionHeight\":7,\"language\":\"NL\",\"windows\":["
      "{\"x\":1,\"y\":2,\"width\":300,\"height\":400,\"title\":\"Caf\xc3\xa9 \\\"menu\\\"\"},"
      "{\"x\":0,\"y\":0,\"width\":40,\"height\":40,\"title\":\"bad \xef\xbf\xbd byte\"}]}";
  EXPECT_EQ(call(f, "get_capture", "{}"), answered(expected));
  // After a holder failed while changing the state, the command refuses with this text.
  f.break_lock<CaptureState>();
  EXPECT_EQ(call(f, "get_capture", "{}"), refused("Capture is locked"));
}

TEST(GetPreviewCommand, DescribesTheRecordWithTheLiveSettings) {
  Settings settings = default_settings();
  settings.format = "WebP";
  settings.language = "nl";
  CaptureFixture f(settings);
  EXPECT_EQ(call(f, "get_preview", "{}"), refused("There is no capture yet"));
  f.store_preview_image(3, 2);
  EXPECT_EQ(call(f, "get_preview", "{}"),
            answered("{\"imagePath\":" + json_text(f.frames / "preview-1-2.png") +
                     ",\"width\":3,\"height\":2,\"format\":\"WebP\",\"saveDirectory\":" +
                     json_text(f.dir.path() / "Pictures" / "Rovevoza") + ",\"language\":\"nl\"}"));
}

TEST(SavingCommands, AnswerThePathAsAStringOrNull) {
  CaptureFixture f;
  const std::filesystem::path rovevoza = f.dir.path() / "Pictures" / "Rovevoza";
  f.store_preview_image(2, 2);
  EXPECT_EQ(call(f, "save_preview", R"({"format":"png","saveAs":false})"),
            answered(json_text(rovevoza / "Pictavo_2025-03-07_14-05-09.png")));
  EXPECT_EQ(call(f, "save_preview", R"({"format":"jpg","saveAs":false})"), refused("Choose PNG, WebP or BMP"));
  // The fake folder dialog gives nothing until folder_answer is set, and the command reports that
  // as cancelled.
  EXPECT_EQ(call(f, "choose_save_directory", "{}"), refused("Folder selection cancelled"));
  f.dialogs->folder_answer = f.dir.path() / "Shots";
  EXPECT_EQ(call(f, "choose_save_directory", "{}"), answered(json_text(f.dir.path() / "Shots")));
  EXPECT_EQ(call(f, "open_save_folder", "{}"), answered("null"));
  f.desktop->open_error = "No file manager (os error 2)";
  EXPECT_EQ(call(f, "open_save_folder", "{}"), refused("No file manager (os error 2)"));
}

}  // namespace
}  // namespace pictavo::testing
