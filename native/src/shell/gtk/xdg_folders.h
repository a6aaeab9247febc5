#pragma once
// The XDG base-directory variables as their rules read them: a value that is not an absolute
// path is ignored, as if unset, so nothing of ours lands under the working folder.

namespace pictavo::shell::gtk {

// Unsets every such variable that holds a relative path. Called before anything asks GLib for a
// folder and before any thread starts, since GLib keeps the first answer and setenv is not
// thread-safe.
void drop_relative_xdg_folders();

}  // namespace pictavo::shell::gtk
