#include "os/services.h"

#include <string>

namespace pictavo::os {

Status check_services(const Services& services) {
  std::string missing;
  auto need = [&](bool present, const char* name) {
    if (present) return;
    if (!missing.empty()) missing += ", ";
    missing += name;
  };
  need(services.screen != nullptr, "the screen");
  need(services.sound != nullptr, "the sound output");
  need(services.dialogs != nullptr, "the dialogs");
  need(services.desktop != nullptr, "the desktop");
  need(services.hotkeys != nullptr, "the hotkeys");
  need(services.autostart != nullptr, "the autostart entry");
  need(services.process != nullptr, "the process facts");
  need(services.tray_icon_settings != nullptr, "the tray icon settings");
  if (!missing.empty()) return make_error("The OS services lack " + missing);
  return {};
}

}  // namespace pictavo::os
