#include "shell/gtk/xdg_folders.h"

#include <cstdlib>
#include <initializer_list>

namespace pictavo::shell::gtk {

void drop_relative_xdg_folders() {
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '/') ::unsetenv(name);
  }
}

}  // namespace pictavo::shell::gtk
