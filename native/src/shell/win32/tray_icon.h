#pragma once
// The notification-area icon with its popup menu. Created on the UI thread; its hidden
// message window lives there, so every icon and menu event reaches the handlers on that thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"
#include "shell/tray.h"

namespace pictavo::shell::win32 {

// Runs a closure on the UI thread, in order; false when it could not be posted.
using PostToUi = std::function<bool(std::function<void()>)>;

class NotifyIconTray : public Tray {
 public:
  // UI thread only. `app` outlives the icon; the handlers of `spec` get it.
  static Result<std::shared_ptr<NotifyIconTray>> create(App& app, TraySpec spec, PostToUi post);
};

// The menu builders the application hands out: checked here so that a bad entry is refused
// when it is made, not when the menu opens.
Result<MenuEntry> make_icon_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                      std::optional<std::string> accelerator);
Result<MenuEntry> make_menu_separator();
Result<Menu> make_menu(std::vector<MenuEntry> entries);

}  // namespace pictavo::shell::win32
