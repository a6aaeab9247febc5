#pragma once
// One GTK window holding one web view. State is touched only on the main thread; requests
// from other threads are posted there, queries from other threads wait for it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/backdrop_pixels.h"
#include "shell/window.h"
#include "shell/window_options.h"

namespace pictavo::shell::gtk {

class GtkShellApp;

class GtkShellWindow : public Window, public std::enable_shared_from_this<GtkShellWindow> {
 public:
  // Main thread only.
  // `backdrop` holds the pixels of `WindowSpec::backdrop`, made ready beforehand off the main thread.
  static Result<std::shared_ptr<GtkShellWindow>> create(GtkShellApp& app, const WindowSpec& spec,
                                                        std::unique_ptr<BackdropPixels> backdrop = nullptr);
  ~GtkShellWindow() override;

  const std::string& label() const override { return label_; }

  Status minimize() override;
  Status restore() override;
  Status show() override;
  Status hide() override;
  Status close() override;
  Status focus() override;
  Status set_topmost(bool on) override;
  Status set_taskbar_hidden(bool hidden) override;
  Status resize(PhysicalSize inner) override;
  Status resize(LogicalSize inner) override;
  Status move_to(PhysicalPosition outer_top_left) override;
  Status set_min_inner_size(LogicalSize min_inner) override;

  Result<double> query_scale_factor() override;
  Result<PhysicalPosition> query_outer_position() override;
  Result<std::optional<MonitorInfo>> query_monitor() override;
  Result<NativeHandle> query_native_handle() override;

  Status eval_page_script(const std::string& script) override;
  void listen_window_events(WindowListener listener) override;

  // Main thread: the shell's own commands behind the drag regions and the window queries.
  bool gone() const { return window_ == nullptr; }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  bool maximizable() const { return maximizable_; }
  bool maximized() const { return maximized_; }
  bool minimized() const { return minimized_; }
  int scale() const;
  void start_dragging();
  void toggle_maximize();
  // Destroys the window without asking its listeners (shell shutdown).
  void destroy_now();

 private:
  GtkShellWindow(GtkShellApp& app, const WindowSpec& spec);
  Status request(std::function<void(GtkShellWindow&)> action);
  void deliver_close();
  bool notify(WindowEventKind kind);  // returns whether a listener vetoed a close

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);

  GtkShellApp& app_;
  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimized_ = false;
  // Where the window was last asked to be, in screen pixels.
  std::optional<PhysicalPosition> placed_at_;
  bool maximized_ = false;
  std::vector<WindowListener> listeners_;
};

}  // namespace pictavo::shell::gtk
