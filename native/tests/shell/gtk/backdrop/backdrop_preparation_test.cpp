// The overlay's segment made ready at start, against a private X server: attached by the server
// once, kept so through the backdrops that use it, and let go by both sides with the spare.
#include "shell/gtk/backdrop/backdrop_preparation.h"

// Before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include "support/shared_segments.h"
#include "support/toolkit_on_private_x_server.h"

namespace pictavo::shell::gtk {
namespace {

using namespace std::chrono_literals;
using pictavo::testing::own_segments;
using pictavo::testing::SegmentEntry;
using pictavo::testing::ToolkitOnPrivateXServer;

class BackdropPreparation : public ToolkitOnPrivateXServer {
 protected:
  // The segments made since the test began.
  std::map<int, SegmentEntry> made() {
    std::map<int, SegmentEntry> out;
    for (const auto& [id, entry] : own_segments()) {
      if (before_.count(id) == 0) out[id] = entry;
    }
    return out;
  }

  // Runs the main loop's work (a detach posted from another thread) until the segment is gone.
  bool gone_within(int id, std::chrono::milliseconds limit) {
    return run_main_loop_until([id] { return own_segments().count(id) == 0; }, limit);
  }

  std::map<int, SegmentEntry> before_ = own_segments();
};

TEST_F(BackdropPreparation, TheServersAttachmentLastsAsLongAsTheSpare) {
  UiThread main;  // this thread
  auto segments = std::make_shared<BackdropSegments>(1500ms);
  prepare_backdrop_segment(main, *segments, 6, 4);
  auto prepared = made();
  ASSERT_EQ(prepared.size(), 1u);
  const int id = prepared.begin()->first;
  EXPECT_EQ(prepared[id].bytes, 96u);
  EXPECT_EQ(prepared[id].attached, 2) << "not mapped by both this process and the server";
  EXPECT_EQ(segments->spare_bytes(), 96u);

  // The first backdrop of that size gets it with the server's attachment, and gives both back.
  RgbaImage image{6, 4, std::vector<std::uint8_t>(96, 7)};
  auto pixels = BackdropPixels::from(image, segments);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->segment_id(), id);
  const x11::ServerAttachment* attachment = pixels->segment().server();
  EXPECT_NE(attachment, nullptr);
  pixels.reset();
  ASSERT_EQ(segments->spare_bytes(), 96u);
  pixels = BackdropPixels::from(image, segments);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->segment().server(), attachment);
  EXPECT_EQ(made()[id].attached, 2);
  pixels.reset();

  // Unused for its time, the spare goes on the keeper's thread, and the server's detach with it.
  EXPECT_TRUE(gone_within(id, 10s)) << "still attached: " << made()[id].attached;
  EXPECT_EQ(segments->spare_bytes(), 0u);
}

}  // namespace
}  // namespace pictavo::shell::gtk
