#pragma once
// The tray icon and its menu: built from the settings at start-up and rebuilt after a change of
// language or shortcuts, and the two handlers the icon is created with.
#include <string>

#include "base/result.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

inline constexpr const char* kTrayTooltip = "Pictavo";

// The live settings, or the defaults when their lock is broken.
Settings settings_for_tray(shell::App& app);

// The twelve entries for these settings, each with its freshly painted picture.
Result<shell::Menu> make_tray_menu(shell::App& app, const Settings& settings);

// Creates the icon "pictavo-tray", or brings the existing one up to date, and makes it visible.
Status build_tray(shell::App& app);

void on_tray_menu_event(shell::App& app, const std::string& item_id);
void on_tray_icon_event(shell::App& app, const shell::TrayIconEvent& event);

}  // namespace pictavo
