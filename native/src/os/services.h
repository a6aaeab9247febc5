#pragma once
// The OS services the subsystems call, one interface per service (each in its own header in
// this folder, with its Linux backend in linux/). The program registers its backend's bundle as
// a managed state; unit tests register fakes. A bundle is built from all nine services, each
// present: a service left out does not compile, and a null one stops the program where the
// bundle is built, so no use has to check.
#include <memory>
#include <string>

namespace pictavo::os {

class Screen;            // screen.h: pointer, monitors, one copy of a monitor, window list, flush
class SoundOutput;       // sound_output.h: plays a WAV image synchronously
class Dialogs;           // dialogs.h: save-file and folder dialogs
class Desktop;           // desktop.h: known folders, opening a folder in the file manager, local time
class Hotkeys;           // hotkeys.h: system-wide hotkeys, owned by one listening thread
class Autostart;         // autostart.h: starting the program at sign-in
class ProcessInfo;       // process_info.h: the running program's path and process id
class TrayIconSettings;  // tray_icon_settings.h: the notification area's per-program entries
class WindowEffects;     // window_effects.h: capture exclusion and corners of a native window

class Services {
 public:
  Services(std::shared_ptr<Screen> screen, std::shared_ptr<SoundOutput> sound, std::shared_ptr<Dialogs> dialogs,
           std::shared_ptr<Desktop> desktop, std::shared_ptr<Hotkeys> hotkeys, std::shared_ptr<Autostart> autostart,
           std::shared_ptr<ProcessInfo> process, std::shared_ptr<TrayIconSettings> tray_icon_settings,
           std::shared_ptr<WindowEffects> window_effects);

  Screen& screen() const { return *screen_; }
  SoundOutput& sound() const { return *sound_; }
  Dialogs& dialogs() const { return *dialogs_; }
  Desktop& desktop() const { return *desktop_; }
  Hotkeys& hotkeys() const { return *hotkeys_; }
  Autostart& autostart() const { return *autostart_; }
  ProcessInfo& process() const { return *process_; }
  TrayIconSettings& tray_icon_settings() const { return *tray_icon_settings_; }
  WindowEffects& window_effects() const { return *window_effects_; }

 private:
  std::shared_ptr<Screen> screen_;
  std::shared_ptr<SoundOutput> sound_;
  std::shared_ptr<Dialogs> dialogs_;
  std::shared_ptr<Desktop> desktop_;
  std::shared_ptr<Hotkeys> hotkeys_;
  std::shared_ptr<Autostart> autostart_;
  std::shared_ptr<ProcessInfo> process_;
  std::shared_ptr<TrayIconSettings> tray_icon_settings_;
  std::shared_ptr<WindowEffects> window_effects_;
};

// Every service of the platform this program was built for; the identifier names the
// program's own entries (the autostart entry).
Services make_system_services(const std::string& app_identifier);

}  // namespace pictavo::os
