// A backdrop shown by a real window on a private X server: once the window is gone and the spare
// segment let go, neither this process nor the server maps the segment any more.
#include "shell/gtk/window_backdrop.h"

// Before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>

#include "support/shared_segments.h"
#include "support/toolkit_on_private_x_server.h"

namespace pictavo::shell::gtk {
namespace {

using namespace std::chrono_literals;
using pictavo::testing::own_segments;
using pictavo::testing::ToolkitOnPrivateXServer;

using WindowBackdrop = ToolkitOnPrivateXServer;

TEST_F(WindowBackdrop, TheServerLetsGoOfTheSegmentOnceTheWindowAndTheSpareAreGone) {
  auto segments = std::make_shared<BackdropSegments>(1500ms);
  RgbaImage image{64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 90)};
  auto pixels = BackdropPixels::from(image, segments);
  ASSERT_TRUE(pixels);
  const int id = pixels->segment_id();

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 64, 48);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* content = gtk_label_new("");
  gtk_widget_show(content);
  gtk_container_add(GTK_CONTAINER(window), lay_over_backdrop(window, content, std::move(pixels)));
  gtk_widget_realize(window);
  cover_until_painted(window, PhysicalPosition{0, 0});
  gtk_widget_show(window);
  bool painted = false;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  ASSERT_NE(clock, nullptr);
  g_signal_connect(clock, "after-paint",
                   G_CALLBACK(+[](GdkFrameClock*, gpointer flag) { *static_cast<bool*>(flag) = true; }), &painted);
  ASSERT_TRUE(run_main_loop_until([&] { return painted; }, 10s)) << "the window never painted";
  EXPECT_EQ(own_segments()[id].attached, 2) << "not mapped by this process and the server";

  gtk_widget_destroy(window);
  EXPECT_TRUE(run_main_loop_until([&] { return own_segments().count(id) == 0; }, 10s))
      << "still mapped by " << own_segments()[id].attached;
}

}  // namespace
}  // namespace pictavo::shell::gtk
