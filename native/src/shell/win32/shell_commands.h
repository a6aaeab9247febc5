#pragma once
// What the shell's own page commands ask of a Win32 window, answered from Win32.
#include "shell/protocol/command_window.h"

namespace pictavo::shell::win32 {

class Win32ShellWindow;

using Win32ShellCommandWindow = protocol::CommandWindow<Win32ShellWindow>;

}  // namespace pictavo::shell::win32
