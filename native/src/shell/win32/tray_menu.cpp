#include "shell/win32/tray_menu.h"

#include "base/windows/wide_text.h"
#include "shell/win32/tray_pictures.h"
#include "shell/win32/win32_error.h"

namespace pictavo::shell::win32 {

std::wstring menu_label(const std::string& label) {
  std::wstring escaped;
  for (wchar_t c : windows::wide_from_utf8(label)) {
    if (c == L'&') escaped.push_back(L'&');
    escaped.push_back(c);
  }
  return escaped;
}

Result<PopupMenu> PopupMenu::build(const Menu& menu) {
  PopupMenu popup;
  popup.menu_.reset(CreatePopupMenu());
  if (!popup.menu_.valid()) return make_error("The tray menu cannot be made: " + last_error_text());
  UINT position = 0;
  for (const auto& entry : menu.entries) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    std::wstring label;
    if (entry.separator) {
      item.fMask = MIIM_FTYPE;
      item.fType = MFT_SEPARATOR;
    } else {
      popup.commands_.push_back({entry.id, entry.enabled});
      label = menu_label(entry.label);
      item.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
      item.wID = static_cast<UINT>(popup.commands_.size());
      item.dwTypeData = label.data();
      item.fState = entry.enabled ? MFS_ENABLED : MFS_DISABLED;
      if (entry.icon) {
        auto bitmap = premultiplied_bitmap(*entry.icon);
        if (!bitmap) {
          return make_error("The picture of the menu entry \"" + entry.id + "\" cannot be shown: " + bitmap.error());
        }
        item.fMask |= MIIM_BITMAP;
        item.hbmpItem = bitmap->get();
        popup.bitmaps_.push_back(std::move(*bitmap));
      }
    }
    if (!InsertMenuItemW(popup.menu_.get(), position++, TRUE, &item)) {
      return make_error("The tray menu cannot be made: " + last_error_text());
    }
  }
  return popup;
}

std::optional<std::string> PopupMenu::entry_for_command(UINT command) const {
  if (command == 0 || command > commands_.size()) return std::nullopt;
  const auto& chosen = commands_[command - 1];
  if (!chosen.enabled) return std::nullopt;
  return chosen.id;
}

}  // namespace pictavo::shell::win32
