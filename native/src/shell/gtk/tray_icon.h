#pragma once
// The tray icon as a StatusNotifierItem on the session bus, its menu as com.canonical.dbusmenu.
// The item registers with org.kde.StatusNotifierWatcher whenever a watcher owns that name: at
// once when the panel is already there, later when it starts, and again after it restarts.
// Without a watcher the icon simply waits; that is no failure. The host draws the icon and the
// menu and calls back: Activate (left click), SecondaryActivate (middle click), ContextMenu
// (right click, where the host does not open the menu itself), Scroll, and the menu's Event.
// The item counts as hosted while it is registered with a watcher that reports a host: a
// watcher alone (a panel without a tray, GNOME without its extension) shows nothing.
#include <gio/gio.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/glib/glib_owners.h"
#include "shell/app.h"
#include "shell/gtk/tray_menu.h"
#include "shell/gtk/ui_thread.h"
#include "shell/tray.h"

namespace pictavo::shell::gtk {

class StatusNotifierItem : public Tray {
 public:
  // Main thread.
  static Result<std::shared_ptr<StatusNotifierItem>> create(App& app, UiThread& main, TraySpec spec);
  ~StatusNotifierItem() override;
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Any thread: the work is done on the main thread, which answers.
  Status set_menu(Menu menu) override;
  Status set_icon(RgbaImage icon) override;
  Status set_tooltip(std::string tooltip) override;
  Status set_visible(bool visible) override;
  bool is_hosted() const override { return hosted_.load(); }

  const std::string& id() const { return spec_.id; }

 private:
  StatusNotifierItem(App& app, UiThread& main, TraySpec spec, GDBusConnection* connection);

  Status start();
  // The bus connection went (the bus restarted, or dropped us): everything on it is given up
  // and the item joins a new connection once one can be had, for as long as the program runs.
  void leave_bus();
  void connection_lost();
  void try_to_reconnect(guint after_ms);
  static void on_closed(GDBusConnection*, gboolean remote_peer_vanished, GError* error, gpointer self);
  static gboolean on_reconnect(gpointer self);
  void emit(const char* signal, GVariant* parameters);
  void join_watcher_now();
  void watcher_appeared(const char* owner);
  void watcher_vanished();
  void ask_for_host();
  void set_host(bool host);
  void deliver(TrayIconEvent event);

  static void on_registered(GObject* source, GAsyncResult* result, gpointer data);
  static void on_host_answer(GObject* source, GAsyncResult* result, gpointer data);
  static void on_host_signal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* signal, GVariant* parameters, gpointer self);

  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);
  GVariant* property(const std::string& name) const;

  App& app_;
  UiThread& main_;
  TraySpec spec_;  // the handlers stay those given at creation
  bool visible_ = false;
  glib::GObjectPtr<GDBusConnection> connection_;
  std::string bus_name_;  // the name the watcher is given
  bool owns_bus_name_ = false;
  unsigned registration_ = 0;
  unsigned watch_ = 0;
  unsigned host_signals_[2] = {0, 0};
  gulong closed_handler_ = 0;
  guint reconnect_source_ = 0;
  // The watcher as last seen on the bus; a reply from an earlier one carries an older generation.
  std::string watcher_;
  unsigned generation_ = 0;
  bool registered_ = false;
  bool host_ = false;
  std::atomic<bool> hosted_{false};             // registered_ && host_, for any thread
  glib::GObjectPtr<GCancellable> cancellable_;  // cancels the replies still due when the item goes
  std::unique_ptr<DbusMenu> menu_;
};

// The menu entries the GTK shell accepts: checked here so that a bad one fails before anything
// on screen changes.
Result<MenuEntry> checked_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                    std::optional<std::string> accelerator);
Result<Menu> checked_menu(std::vector<MenuEntry> entries);

}  // namespace pictavo::shell::gtk
