#include "capture/capture_commands.h"

#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/utf8_path.h"
#include "capture/capture_flow.h"
#include "capture/preview.h"
#include "capture/saving.h"
#include "capture/selection.h"

namespace pictavo {

namespace {

using Json = nlohmann::ordered_json;

// Compact, with the keys in page order; bytes that are not UTF-8 become U+FFFD.
JsonText compact(const Json& value) { return JsonText{value.dump(-1, ' ', false, Json::error_handler_t::replace)}; }

Json window_json(const WindowRect& window) {
  Json out;
  out["x"] = window.x;
  out["y"] = window.y;
  out["width"] = window.width;
  out["height"] = window.height;
  out["title"] = window.title;
  return out;
}

// Both pages' answers open with the image they show.
Json image_json(const std::filesystem::path& image_path, std::uint32_t width, std::uint32_t height) {
  Json info;
  info["imagePath"] = utf8_from_path(image_path);
  info["width"] = width;
  info["height"] = height;
  return info;
}

Result<JsonText> capture_answer(Result<CaptureInfo> read) {
  if (!read) return std::move(read).take_error();
  const CaptureInfo& capture = *read;
  Json info = image_json(capture.image_path, capture.width, capture.height);
  info["screenX"] = capture.screen_x;
  info["screenY"] = capture.screen_y;
  info["selectionWidth"] = capture.selection_width;
  info["selectionHeight"] = capture.selection_height;
  info["language"] = capture.language;
  Json windows = Json::array();
  for (const WindowRect& window : capture.windows) windows.push_back(window_json(window));
  info["windows"] = std::move(windows);
  return compact(info);
}

Result<JsonText> preview_answer(Result<PreviewInfo> read) {
  if (!read) return std::move(read).take_error();
  const PreviewInfo& preview = *read;
  Json info = image_json(preview.image_path, preview.width, preview.height);
  info["format"] = preview.format;
  info["saveDirectory"] = utf8_from_path(preview.save_directory);
  info["language"] = preview.language;
  return compact(info);
}

Result<JsonText> path_answer(Result<std::filesystem::path> path) {
  if (!path) return std::move(path).take_error();
  return json_string(utf8_from_path(*path));
}

}  // namespace

void add_capture_commands(CommandTable& table) {
  using shell::App;
  using Text = std::string;

  table.add<Text>("start_tool", {"mode"},
                  [](App& app, const Text& mode) { return null_answer(start_tool(app, mode)); });
  table.add<>("get_capture", {}, [](App& app) { return capture_answer(get_capture(app)); });
  table.add<RegionRect>("complete_region", {"rect"},
                        [](App& app, const RegionRect& rect) { return null_answer(complete_region(app, rect)); });
  table.add<>("get_preview", {}, [](App& app) { return preview_answer(get_preview(app)); });
  table.add<Text, bool>("save_preview", {"format", "saveAs"}, [](App& app, const Text& format, bool save_as) {
    return path_answer(save_preview(app, format, save_as));
  });
  table.add<>("choose_save_directory", {}, [](App& app) { return path_answer(choose_save_directory(app)); });
  table.add<>("open_save_folder", {}, [](App& app) { return null_answer(open_save_folder(app)); });
}

}  // namespace pictavo
