#include "core/settings_commands.h"

#include "core/followups.h"
#include "core/settings_access.h"
#include "core/settings_json.h"

namespace pictavo {

namespace {

FollowUps* followups(shell::App& app) { return app.has_state<FollowUps>() ? &app.get_state<FollowUps>() : nullptr; }

}  // namespace

Result<std::string> normalize_format(std::string_view format) {
  std::string lowered(format);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lowered == "png" || lowered == "webp" || lowered == "bmp") return lowered;
  return make_error("Choose PNG, WebP or BMP");
}

Result<Settings> store_selection_size(shell::App& app, std::uint32_t width, std::uint32_t height, SizeSource source) {
  if (source == SizeSource::typed) {
    width = within_bounds<&Settings::selection_width>(width);
    height = within_bounds<&Settings::selection_height>(height);
  }
  return change_settings(app, [&](Settings& s) {
    s.selection_width = width;
    s.selection_height = height;
  });
}

Result<Settings> get_settings(shell::App& app) { return read_settings(app); }

Result<Settings> set_format(shell::App& app, const std::string& format) {
  auto normalized = normalize_format(format);
  if (!normalized) return std::move(normalized).take_error();
  return change_settings(app, [&](Settings& s) { s.format = *normalized; });
}

Result<Settings> set_language(shell::App& app, const std::string& language) {
  auto changed = change_settings(app, [&](Settings& s) { s.language = language == "nl" ? "nl" : "en"; });
  if (!changed) return changed;
  if (auto* hooks = followups(app); hooks && hooks->build_tray) {
    if (auto built = hooks->build_tray(app); !built) return std::move(built).take_error();
  }
  return changed;
}

Result<Settings> set_capture_sound(shell::App& app, const std::string& sound) {
  std::string stored = sound == "pop" || sound == "off" ? sound : "shutter";
  auto changed = change_settings(app, [&](Settings& s) { s.capture_sound = stored; });
  if (!changed) return changed;
  if (auto* hooks = followups(app); hooks && hooks->play_capture_sound) hooks->play_capture_sound(app, stored);
  return changed;
}

Result<Settings> set_autostart(shell::App& app, bool enabled) {
  // The entry is written first, so a refusal leaves the setting and the file as they were.
  if (auto* hooks = followups(app); hooks && hooks->apply_autostart) {
    if (auto applied = hooks->apply_autostart(app, enabled); !applied) return std::move(applied).take_error();
  }
  return change_settings(app, [&](Settings& s) { s.autostart = enabled; });
}

Result<Settings> remember_ruler_size(shell::App& app, std::uint32_t width, std::uint32_t height) {
  return change_settings(app, [&](Settings& s) {
    std::uint32_t length = s.ruler_horizontal ? width : height;
    std::uint32_t thickness = s.ruler_horizontal ? height : width;
    s.ruler_length = within_bounds<&Settings::ruler_length>(length);
    s.ruler_thickness = within_bounds<&Settings::ruler_thickness>(thickness);
  });
}

Result<JsonText> settings_answer(const Result<Settings>& settings) {
  if (!settings) return make_error(settings.error());
  auto text = serialize_settings(*settings);
  if (!text) return make_error(text.error());
  return JsonText{std::move(text).value()};
}

}  // namespace pictavo
