#include "ruler/ruler_commands.h"

#include "core/settings_commands.h"
#include "ruler/ruler_jobs.h"

namespace pictavo {

void add_ruler_commands(CommandTable& table) {
  using shell::App;
  using Text = std::string;
  using U32 = std::uint32_t;

  table.add<>("show_ruler", {}, [](App& app) -> Result<JsonText> {
    show_ruler(app);
    return json_null();
  });
  table.add<double, double>("show_ruler_settings", {"x", "y"}, [](App& app, double x, double y) -> Result<JsonText> {
    show_ruler_settings(app, x, y);
    return json_null();
  });
  table.add<bool, U32, U32, double, Text, Text>(
      "resize_ruler", {"horizontal", "length", "thickness", "ppi", "topUnit", "bottomUnit"},
      [](App& app, bool horizontal, U32 length, U32 thickness, double ppi, const Text& top, const Text& bottom) {
        return settings_answer(resize_ruler(app, horizontal, length, thickness, ppi, top, bottom));
      });
}

}  // namespace pictavo
