// The menu builders: the same checks and texts as every other backend's, so that the core sees
// the same answers on each platform.
#include <set>

#include "shell/win32/tray_icon.h"
#include "shell/win32/tray_pictures.h"

namespace pictavo::shell::win32 {

Result<MenuEntry> make_icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                      std::optional<std::string> accelerator) {
  if (id.empty()) return make_error("A menu entry needs an id");
  if (!whole_picture(picture)) {
    return make_error("The picture of the menu entry \"" + id + "\" is not a whole RGBA image");
  }
  return MenuEntry{false, std::move(id), std::move(label), enabled, std::move(picture), std::move(accelerator)};
}

Result<MenuEntry> make_menu_separator() { return MenuEntry{.separator = true}; }

Result<Menu> make_menu(std::vector<MenuEntry> entries) {
  std::set<std::string> ids;
  for (const auto& entry : entries) {
    if (entry.separator) continue;
    if (!ids.insert(entry.id).second) return make_error("The menu has two entries with the id \"" + entry.id + "\"");
  }
  return Menu{std::move(entries)};
}

}  // namespace pictavo::shell::win32
