#pragma once
// The OS services the subsystems call, one interface per service (each in its own header in
// this folder, with its Linux backend in linux/). The program registers its backend's bundle as
// a managed state; unit tests register fakes. A bundle names every service when it is built, so
// that a service left out does not compile, and the start refuses one that is empty.
#include <memory>
#include <string>

#include "base/result.h"

namespace pictavo::os {

class Screen;       // screen.h: pointer, monitors, one copy of a monitor, window list, flush
class SoundOutput;  // sound_output.h: plays a WAV image synchronously
class Dialogs;      // dialogs.h: save-file and folder dialogs
class Desktop;      // desktop.h: known folders, opening a folder in the file manager, local time
class Hotkeys;      // hotkeys.h: system-wide hotkeys, owned by one listening thread
class Autostart;    // autostart.h: starting the program at sign-in
class ProcessInfo;  // process_info.h: the running program's path
class TrayIconSettings;  // tray_icon_settings.h: the notification area's per-program entries

struct Services {
  Services(std::shared_ptr<Screen> screen_service, std::shared_ptr<SoundOutput> sound_service,
           std::shared_ptr<Dialogs> dialogs_service, std::shared_ptr<Desktop> desktop_service,
           std::shared_ptr<Hotkeys> hotkeys_service, std::shared_ptr<Autostart> autostart_service,
           std::shared_ptr<ProcessInfo> process_service, std::shared_ptr<TrayIconSettings> tray_icon_settings_service)
      : screen(std::move(screen_service)),
        sound(std::move(sound_service)),
        dialogs(std::move(dialogs_service)),
        desktop(std::move(desktop_service)),
        hotkeys(std::move(hotkeys_service)),
        autostart(std::move(autostart_service)),
        process(std::move(process_service)),
        tray_icon_settings(std::move(tray_icon_settings_service)) {}

  std::shared_ptr<Screen> screen;
  std::shared_ptr<SoundOutput> sound;
  std::shared_ptr<Dialogs> dialogs;
  std::shared_ptr<Desktop> desktop;
  std::shared_ptr<Hotkeys> hotkeys;
  std::shared_ptr<Autostart> autostart;
  std::shared_ptr<ProcessInfo> process;
  std::shared_ptr<TrayIconSettings> tray_icon_settings;
};

// Fails with "The OS services lack " and the missing ones ("the screen, the sound output").
Status check_services(const Services& services);

// Every service of the platform this program was built for; the identifier names the
// program's own entries (the autostart entry).
Services make_system_services(const std::string& app_identifier);

}  // namespace pictavo::os
