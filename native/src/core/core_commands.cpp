/*
 * Registers the core page commands in a command table. Each body receives arguments already read
 * and typed by the table, calls a settings or window routine, and wraps its result as the answer.
 */
#include "core/core_commands.h"

#include "core/settings_commands.h"
#include "core/window_management.h"

namespace pictavo {

void add_core_commands(CommandTable& table, std::string version) {
  using shell::App;
  using Text = std::string;
  using U32 = std::uint32_t;

  table.add<>("get_settings", {}, [](App& app) { return settings_answer(get_settings(app)); });
  // The version text is moved into the lambda, so the entry holds its own copy for as long as it
  // lives.
  table.add<>("app_version", {},
              [version = std::move(version)](App&) -> Result<JsonText> { return json_string(version); });
  table.add<Text>("set_format", {"format"},
                  [](App& app, const Text& format) { return settings_answer(set_format(app, format)); });
  table.add<Text>("set_language", {"language"},
                  [](App& app, const Text& language) { return settings_answer(set_language(app, language)); });
  table.add<Text>("set_capture_sound", {"sound"},
                  [](App& app, const Text& sound) { return settings_answer(set_capture_sound(app, sound)); });
  table.add<bool>("set_autostart", {"enabled"},
                  [](App& app, bool enabled) { return settings_answer(set_autostart(app, enabled)); });
  // Width is read before height, so a bad width is the one reported when both are bad.
  table.add<U32, U32>("update_selection_size", {"width", "height"}, [](App& app, U32 width, U32 height) {
    return settings_answer(store_selection_size(app, width, height, SizeSource::typed));
  });
  table.add<U32, U32>("remember_ruler_size", {"width", "height"}, [](App& app, U32 width, U32 height) {
    return settings_answer(remember_ruler_size(app, width, height));
  });
  // reopenMain is optional: missing or null counts as false, but a non-boolean value still refuses
  // the call.
  table.add<Text, std::optional<bool>>("close_window", {"label", "reopenMain"},
                                       [](App& app, const Text& label, std::optional<bool> reopen) {
                                         return null_answer(close_window(app, label, reopen.value_or(false)));
                                       });
  table.add<>("minimize_main", {}, [](App& app) { return null_answer(minimize_main(app)); });
  // reopen_main returns nothing, so this command always answers null.
  table.add<>("reopen_main", {}, [](App& app) -> Result<JsonText> {
    reopen_main(app);
    return json_null();
  });
}

}  // namespace pictavo
