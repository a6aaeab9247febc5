#pragma once
// The OS services the subsystems call, one interface per service (each in its own header in
// this folder, with its Linux backend in linux/). The start routine registers this bundle as a
// managed state with the real backends; unit tests register fakes.
#include <memory>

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
  std::shared_ptr<Screen> screen;
  std::shared_ptr<SoundOutput> sound;
  std::shared_ptr<Dialogs> dialogs;
  std::shared_ptr<Desktop> desktop;
  std::shared_ptr<Hotkeys> hotkeys;
  std::shared_ptr<Autostart> autostart;
  std::shared_ptr<ProcessInfo> process;
  std::shared_ptr<TrayIconSettings> tray_icon_settings;
};

}  // namespace pictavo::os
