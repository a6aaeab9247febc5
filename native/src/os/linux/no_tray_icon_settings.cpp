// Linux desktops keep no per-program entries for tray icons: every try finds none, as a system
// without them would.
#include <cerrno>
#include <system_error>

#include "base/os_error_text.h"
#include "os/tray_icon_settings.h"

namespace pictavo::os {

namespace {

class NoTrayIconSettings : public TrayIconSettings {
 public:
  Result<std::unique_ptr<TrayIconEntries>> open_entries() override {
    return make_error(os_error_text(std::generic_category().message(ENOENT), ENOENT));
  }
};

}  // namespace

std::shared_ptr<TrayIconSettings> make_system_tray_icon_settings() { return std::make_shared<NoTrayIconSettings>(); }

}  // namespace pictavo::os
