#pragma once
// What the shell's own page commands ask of a GTK window, answered from GTK.
#include "shell/protocol/command_window.h"

namespace pictavo::shell::gtk {

class GtkShellWindow;

using GtkShellCommandWindow = protocol::CommandWindow<GtkShellWindow>;

}  // namespace pictavo::shell::gtk
