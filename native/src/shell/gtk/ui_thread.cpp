#include "shell/gtk/ui_thread.h"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace pictavo::shell::gtk {

void post_to_main_loop(std::function<void()> work) {
  auto* job = new std::function<void()>(std::move(work));
  // An idle source is queued even on the owning thread, and sources of one priority run in
  // the order they were added.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        try {
          (*static_cast<std::function<void()>*>(data))();
        } catch (const std::exception& error) {
          std::fprintf(stderr, "Pictavo: %s\n", error.what());
        }
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace pictavo::shell::gtk
