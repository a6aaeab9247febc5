#pragma once
// A test suite whose toolkit runs on an X server of its own, started once for the suite.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>

#include "support/private_x_server.h"

namespace pictavo::testing {

class ToolkitOnPrivateXServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new PrivateXServer();
    ASSERT_FALSE(server_->name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server_->name().c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  static void TearDownTestSuite() {
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_close(display);
    delete server_;
    server_ = nullptr;
  }

  // Runs the main loop's work until `done()` holds or the limit has passed; true when it holds.
  template <class Done>
  static bool run_main_loop_until(Done done, std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (done()) return true;
      g_usleep(10000);
    }
    return false;
  }

  inline static PrivateXServer* server_ = nullptr;
};

}  // namespace pictavo::testing
