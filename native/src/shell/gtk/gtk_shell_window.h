#pragma once
// One GTK window holding one web view. State is touched only on the main thread; requests
// from other threads are posted there, queries from other threads wait for it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/common/shell_window.h"
#include "shell/gtk/backdrop/backdrop_pixels.h"
#include "shell/window_options.h"

namespace pictavo::shell::gtk {

class GtkShellApp;

class GtkShellWindow final : public common::ShellWindow {
 public:
  // Main thread only.
  // `backdrop` holds the pixels of `WindowSpec::backdrop`, made ready beforehand off the main thread.
  static Result<std::shared_ptr<GtkShellWindow>> create(GtkShellApp& app, const WindowSpec& spec,
                                                        std::unique_ptr<BackdropPixels> backdrop = nullptr);
  ~GtkShellWindow() override;

  // Main thread: the shell's own commands behind the drag regions and the window queries.
  bool gone() const override { return window_ == nullptr; }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  bool maximizable() const { return maximizable_; }
  bool maximized() const { return maximized_; }
  bool minimized() const { return minimized_; }
  int scale() const;
  void start_dragging();
  void toggle_maximize();
  void destroy_now() override;

 private:
  GtkShellWindow(GtkShellApp& app, const WindowSpec& spec);
  Status carry_out(const common::WindowRequest& request) override;
  void resize_view(int width, int height);
  void move_outer(PhysicalPosition outer_top_left);
  // A centred window's first show puts it in the middle of the pointer's monitor.
  void place_centred();
  Result<double> scale_factor_here() override;
  Result<PhysicalPosition> outer_position_here() override;
  Result<std::optional<MonitorInfo>> monitor_here() override;
  Result<NativeHandle> native_handle_here() override;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);

  GtkShellApp& app_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool centre_on_show_ = false;
  bool minimized_ = false;
  // Where the window was last asked to be, in screen pixels.
  std::optional<PhysicalPosition> placed_at_;
  bool maximized_ = false;
};

}  // namespace pictavo::shell::gtk
