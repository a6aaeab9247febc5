#pragma once
// The user who ends the run: right-clicks the program's icon in Wine's tray window and clicks
// the menu entry whose label starts with the given text, through the X server as a person
// would (xdotool), retrying while the menu does not open.
#include <memory>
#include <string>

namespace pictavo::webview2_standin {

class Session;

void quit_through_tray(std::shared_ptr<Session> session, const std::string& label);

}  // namespace pictavo::webview2_standin
