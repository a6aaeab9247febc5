#include "os/services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace pictavo::os {

namespace {

// A bundle without one of its services is a programming error, like a state never registered.
void require(std::string& missing, bool present, const char* name) {
  if (present) return;
  if (!missing.empty()) missing += ", ";
  missing += name;
}

}  // namespace

Services::Services(std::shared_ptr<Screen> screen, std::shared_ptr<SoundOutput> sound, std::shared_ptr<Dialogs> dialogs,
                   std::shared_ptr<Desktop> desktop, std::shared_ptr<Hotkeys> hotkeys,
                   std::shared_ptr<Autostart> autostart, std::shared_ptr<ProcessInfo> process,
                   std::shared_ptr<TrayIconSettings> tray_icon_settings, std::shared_ptr<WindowEffects> window_effects)
    : screen_(std::move(screen)),
      sound_(std::move(sound)),
      dialogs_(std::move(dialogs)),
      desktop_(std::move(desktop)),
      hotkeys_(std::move(hotkeys)),
      autostart_(std::move(autostart)),
      process_(std::move(process)),
      tray_icon_settings_(std::move(tray_icon_settings)),
      window_effects_(std::move(window_effects)) {
  std::string missing;
  require(missing, screen_ != nullptr, "the screen");
  require(missing, sound_ != nullptr, "the sound output");
  require(missing, dialogs_ != nullptr, "the dialogs");
  require(missing, desktop_ != nullptr, "the desktop");
  require(missing, hotkeys_ != nullptr, "the hotkeys");
  require(missing, autostart_ != nullptr, "the autostart entry");
  require(missing, process_ != nullptr, "the process facts");
  require(missing, tray_icon_settings_ != nullptr, "the tray icon settings");
  require(missing, window_effects_ != nullptr, "the window effects");
  if (missing.empty()) return;
  std::fprintf(stderr, "Pictavo: the OS services lack %s\n", missing.c_str());
  std::abort();
}

}  // namespace pictavo::os
