#pragma once
// A tray menu as a Win32 popup menu: one item per entry, in order, with its picture, its label
// (a tab before the right-hand column, as Win32 draws it) and its enabled state. The menu owns
// the bitmaps its items show, so they live exactly as long as the menu.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/windows/unique_handle.h"
#include "shell/tray.h"

namespace pictavo::shell::win32 {

class PopupMenu {
 public:
  static Result<PopupMenu> build(const Menu& menu);

  HMENU handle() const { return menu_.get(); }
  // The id of the enabled entry behind a command TrackPopupMenu returned, or nothing.
  std::optional<std::string> entry_for_command(UINT command) const;

 private:
  struct Command {
    std::string id;
    bool enabled = true;
  };

  windows::UniqueMenu menu_;
  std::vector<windows::UniqueBitmap> bitmaps_;
  std::vector<Command> commands_;  // command = index + 1; 0 is "nothing chosen"
};

// '&' marks an access key in a Win32 menu label; a literal one is doubled.
std::wstring menu_label(const std::string& label);

}  // namespace pictavo::shell::win32
