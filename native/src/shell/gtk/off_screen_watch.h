#pragma once
// Waiting until hidden windows are really gone from the screen. A hide only queues an unmap on
// GDK's connection: the X server carries it out once the queue is flushed, and where a window
// manager runs, the window's frame (which still shows the window's last pixels) goes only when
// the manager has seen the unmap.
#include <functional>
#include <memory>
#include <vector>

namespace pictavo::shell::gtk {

class GtkShellWindow;

// Main thread, after the hides. Makes the server carry out every request sent so far, then
// calls `done` on the main thread once no window of `windows` that GTK has hidden is viewable,
// neither itself nor a frame around it, or once a frame has been waited for long enough. The
// event loop keeps running meanwhile.
void watch_until_off_screen(const std::vector<std::shared_ptr<GtkShellWindow>>& windows, std::function<void()> done);

// The same for a caller on the main thread, which cannot wait for the loop: it blocks.
void wait_here_until_off_screen(const std::vector<std::shared_ptr<GtkShellWindow>>& windows);

}  // namespace pictavo::shell::gtk
