/*
 * Puts a tray icon on the session bus as a StatusNotifierItem. It opens a bus connection of its
 * own, registers the item object and a menu object, asks for a well-known name and registers with
 * the watcher. Whether any host shows the item is tracked through the watcher's property and
 * signals, and the answer is kept in hosted_, which is true only while the item is registered and
 * a host exists. Asynchronous replies carry a generation number that rises whenever the item
 * leaves the bus or its watcher changes, so late replies from earlier watchers are dropped. When
 * the connection closes, everything is torn down and a new connection is tried after half a
 * second, then every five seconds until a start succeeds; the setters keep their values in spec_,
 * so each restart publishes the latest state.
 */
#include "shell/gtk/tray_icon.h"

#include <unistd.h>

#include <cstdio>
#include <set>

#include "base/glib/glib_owners.h"

namespace pictavo::shell::gtk {
namespace {

// Names and paths of the StatusNotifierItem protocol; the watcher's well-known name also serves as
// the interface name in the watcher calls below.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// The item's interface as hosts read it; property() answers every property listed here, and any
// other name becomes an unknown-property error.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewMenu"/>
    <signal name="NewToolTip"/>
    <signal name="NewIconThemePath"><arg name="icon_theme_path" type="s"/></signal>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Parsed once, on first use, and kept for the life of the process; a parse failure gives null on
// every call, which start reports as an error.
GDBusInterfaceInfo* interface_info() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// Copies the message and frees the error, leaving the pointer null; a null error gives "unknown
// error".
std::string take_message(GError*& error) {
  std::string text = error ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

// A picture must be non-empty and hold exactly four bytes per pixel: a 16 by 16 icon needs 1024
// bytes, so 1023 or 1028 bytes are refused.
Status check_picture(const RgbaImage& picture, const std::string& what) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != std::size_t{picture.width} * picture.height * 4) {
    return make_error("The picture of " + what + " is not a whole RGBA image");
  }
  return {};
}

// IconPixmap: ARGB32, the bytes of each pixel in network order (alpha, red, green, blue).
GVariant* pixmaps(const RgbaImage& icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  // An empty picture gives an empty array, which is how the overlay, attention and tooltip
  // pictures say they have none.
  if (!icon.pixels.empty()) {
    std::vector<std::uint8_t> argb(icon.pixels.size());
    // Each RGBA pixel is rotated to ARGB: red, green, blue and alpha bytes 10, 20, 30, 255 come
    // out as 255, 10, 20, 30.
    for (std::size_t i = 0; i + 3 < icon.pixels.size(); i += 4) {
      argb[i] = icon.pixels[i + 3];
      argb[i + 1] = icon.pixels[i];
      argb[i + 2] = icon.pixels[i + 1];
      argb[i + 3] = icon.pixels[i + 2];
    }
    // The bytes are copied into the variant, so argb may be freed when this function returns.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(icon.width), static_cast<gint32>(icon.height), bytes);
  }
  return g_variant_builder_end(&list);
}

// A start waits this long for a watcher that owns its name but does not answer.
constexpr int kStartCallMs = 2000;

// Handed to each asynchronous call so that its callback can tell whether the item has since left
// the bus or changed watcher.
struct Pending {
  unsigned generation;
  void* item;  // valid unless the reply says it was cancelled
};

void report_refusal(const std::string& text) {
  std::fprintf(stderr, "Pictavo tray: the status notifier watcher refused the icon: %s\n", text.c_str());
}

// The value of IsStatusNotifierHostRegistered in a Properties.Get reply; a watcher that lacks it
// is taken to have no host.
bool host_in_reply(glib::GVariantPtr reply) {
  // A failed call leaves no reply, which counts as no host.
  if (!reply) return false;
  GVariant* raw = nullptr;
  // A Properties.Get reply wraps the value in a variant; a value that is not a boolean also counts
  // as no host.
  g_variant_get(reply.get(), "(v)", &raw);
  glib::GVariantPtr value(raw);
  return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
}

// The arguments of Properties.Get: the interface first, then the property's name.
GVariant* host_question() { return g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"); }

// A connection of the item's own: the process-wide one ends the process when it closes, and
// once closed it is never replaced.
GDBusConnection* open_session_bus(GError** error) {
  glib::GText address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error));
  if (!address) return nullptr;
  // The flags make the connection authenticate and register with the bus, so it already has a
  // unique name when it returns.
  return g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error);
}

// The first retry after a lost connection comes quickly; each later one, after a failed open or
// start, waits ten times as long.
constexpr guint kFirstReconnectMs = 500;
constexpr guint kLaterReconnectMs = 5000;

}  // namespace

// An ordinary entry (separator false); an empty id or a picture that is not a whole RGBA image is
// refused before the entry is made.
Result<MenuEntry> checked_menu_item(std::string id, std::string label, bool enabled, RgbaImage picture,
                                    std::optional<std::string> accelerator) {
  if (id.empty()) return make_error("A menu entry needs an id");
  if (auto s = check_picture(picture, "the menu entry \"" + id + "\""); !s) return std::move(s).take_error();
  return MenuEntry{false, std::move(id), std::move(label), enabled, std::move(picture), std::move(accelerator)};
}

// Separators are skipped because they carry no id; any id used twice refuses the whole menu,
// naming the first repeat found.
Result<Menu> checked_menu(std::vector<MenuEntry> entries) {
  std::set<std::string> ids;
  for (const auto& entry : entries) {
    if (entry.separator) continue;
    if (!ids.insert(entry.id).second) return make_error("The menu has two entries with the id \"" + entry.id + "\"");
  }
  return Menu{std::move(entries)};
}

// The cancellable exists from the start, so the asynchronous calls made by start always have one
// to pass.
StatusNotifierItem::StatusNotifierItem(App& app, UiThread& main, TraySpec spec, GDBusConnection* connection)
    : app_(app), main_(main), spec_(std::move(spec)), connection_(connection), cancellable_(g_cancellable_new()) {}

// The spec is checked before the bus is touched; if start fails, its error is returned and the
// item is destroyed, its destructor undoing what start did.
Result<std::shared_ptr<StatusNotifierItem>> StatusNotifierItem::create(App& app, UiThread& main, TraySpec spec) {
  if (spec.id.empty()) return make_error("A tray icon needs an id");
  if (auto s = check_picture(spec.icon, "the tray icon"); !s) return std::move(s).take_error();
  GError* error = nullptr;
  GDBusConnection* connection = open_session_bus(&error);
  if (!connection)
    return make_error("The tray icon needs the session bus, which cannot be reached: " + take_message(error));
  std::shared_ptr<StatusNotifierItem> item(new StatusNotifierItem(app, main, std::move(spec), connection));
  if (auto s = item->start(); !s) return std::move(s).take_error();
  return item;
}

// Runs for the first connection and again for each reconnect. The object and the menu come before
// the name and the registration, so a watcher or host that calls back at once finds them.
Status StatusNotifierItem::start() {
  auto* info = interface_info();
  if (!info) return make_error("The tray icon's interface description is invalid");
  // Static because the registration keeps a pointer to the table; there is no set_property
  // handler, since every property is read-only.
  static const GDBusInterfaceVTable vtable = {
      &StatusNotifierItem::on_method_call, &StatusNotifierItem::on_get_property, nullptr, {}};
  GError* error = nullptr;
  registration_ = g_dbus_connection_register_object(connection_.get(), kItemPath, info, &vtable, this, nullptr, &error);
  if (registration_ == 0) return make_error("The tray icon cannot be put on the session bus: " + take_message(error));

  auto menu = DbusMenu::create(connection_.get(), kMenuPath, [this](const std::string& item_id) {
    if (spec_.on_menu_event) spec_.on_menu_event(app_, item_id);
  });
  if (!menu) return std::move(menu).take_error();
  menu_ = std::move(*menu);
  // Publishes the menu kept in spec_, so after a reconnect the latest set_menu is what hosts see.
  if (auto s = menu_->set_menu(spec_.menu); !s) return s;

  // Hosts expect a name of this form; the connection's own name serves when it is taken.
  std::string wanted = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  glib::GVariantPtr reply(g_dbus_connection_call_sync(
      connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", wanted.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, &error));
  guint32 answer = 0;
  if (reply) {
    g_variant_get(reply.get(), "(u)", &answer);
  } else {
    g_clear_error(&error);
  }
  // An answer of 1 means this connection is the name's primary owner; any other answer, or a
  // failed call, leaves the item known by its unique name.
  owns_bus_name_ = answer == 1;
  bus_name_ = owns_bus_name_ ? wanted : std::string(g_dbus_connection_get_unique_name(connection_.get()));

  // A host coming or going makes the watcher's answer worth asking for again; on_host_signal also
  // compares the sender with watcher_.
  const char* host_signals[] = {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
  for (std::size_t i = 0; i < 2; ++i) {
    host_signals_[i] = g_dbus_connection_signal_subscribe(connection_.get(), nullptr, kWatcherName, host_signals[i],
                                                          kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                          &StatusNotifierItem::on_host_signal, this, nullptr);
  }
  // Joining synchronously before the watch starts means the watch's first report of the same owner
  // finds the item already registered and does nothing.
  join_watcher_now();
  watch_ = g_bus_watch_name_on_connection(
      connection_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar* owner, gpointer self) {
        static_cast<StatusNotifierItem*>(self)->watcher_appeared(owner);
      },
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<StatusNotifierItem*>(self)->watcher_vanished(); },
      this, nullptr);
  // Closing the connection calls connection_lost, which undoes this start and tries to reconnect.
  closed_handler_ = g_signal_connect(connection_.get(), "closed", G_CALLBACK(&StatusNotifierItem::on_closed), this);
  return {};
}

// Undoes start and may run twice, after a lost connection and again on destruction; each id is
// zeroed so a second pass does nothing. Cancelling makes pending calls end with CANCELLED, whose
// callbacks then leave the item alone; a new cancellable is made for the next start.
void StatusNotifierItem::leave_bus() {
  g_cancellable_cancel(cancellable_.get());
  cancellable_.reset(g_cancellable_new());
  if (closed_handler_ != 0) g_signal_handler_disconnect(connection_.get(), closed_handler_);
  closed_handler_ = 0;
  if (watch_ != 0) g_bus_unwatch_name(watch_);
  watch_ = 0;
  for (unsigned& id : host_signals_) {
    if (id != 0) g_dbus_connection_signal_unsubscribe(connection_.get(), id);
    id = 0;
  }
  menu_.reset();
  if (registration_ != 0) g_dbus_connection_unregister_object(connection_.get(), registration_);
  registration_ = 0;
  // ReleaseName is sent without waiting for a reply, and only while the connection is open, since
  // a closed one cannot carry it.
  if (owns_bus_name_ && !g_dbus_connection_is_closed(connection_.get())) {
    g_dbus_connection_call(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ReleaseName", g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, nullptr, nullptr);
  }
  owns_bus_name_ = false;
  watcher_.clear();
  registered_ = false;
  // Replies to calls made before this point carry an older generation and are ignored.
  ++generation_;
  set_host(false);
}

void StatusNotifierItem::on_closed(GDBusConnection*, gboolean, GError*, gpointer self) {
  static_cast<StatusNotifierItem*>(self)->connection_lost();
}

// leave_bus disconnects the closed handler, so this runs once per connection.
void StatusNotifierItem::connection_lost() {
  std::fprintf(stderr, "Pictavo tray: the session bus connection was lost; connecting again\n");
  std::fflush(stderr);
  leave_bus();
  try_to_reconnect(kFirstReconnectMs);
}

// The source id is kept so that the destructor can remove a retry that is still waiting.
void StatusNotifierItem::try_to_reconnect(guint after_ms) {
  reconnect_source_ = g_timeout_add(after_ms, &StatusNotifierItem::on_reconnect, this);
}

// connection_ is replaced only once a new connection opens; a failed start is undone before the
// next try, so the new connection carries nothing half made.
gboolean StatusNotifierItem::on_reconnect(gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->reconnect_source_ = 0;
  GError* error = nullptr;
  GDBusConnection* connection = open_session_bus(&error);
  if (!connection) {
    g_clear_error(&error);
    item->try_to_reconnect(kLaterReconnectMs);
    return G_SOURCE_REMOVE;
  }
  item->connection_.reset(connection);
  if (Status started = item->start(); !started) {
    std::fprintf(stderr, "Pictavo tray: %s\n", started.error().c_str());
    std::fflush(stderr);
    item->leave_bus();
    item->try_to_reconnect(kLaterReconnectMs);
  }
  return G_SOURCE_REMOVE;
}

StatusNotifierItem::~StatusNotifierItem() {
  // The retry is removed first so that it cannot fire into a destroyed item.
  if (reconnect_source_ != 0) g_source_remove(reconnect_source_);
  leave_bus();
}

// Registered and asked for a host before the start goes on, so that a start hidden in the tray
// already knows whether anything can bring it back. Later changes arrive through the watch.
void StatusNotifierItem::join_watcher_now() {
  GError* error = nullptr;
  // GetNameOwner gives the unique name that the watch later reports as the owner, so the two can
  // be compared in watcher_appeared.
  glib::GVariantPtr owner(g_dbus_connection_call_sync(connection_.get(), "org.freedesktop.DBus",
                                                      "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                                                      g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(s)"),
                                                      G_DBUS_CALL_FLAGS_NONE, kStartCallMs, nullptr, &error));
  if (!owner) {
    g_clear_error(&error);  // no watcher: nothing hosts the item yet
    return;
  }
  const gchar* name = nullptr;
  // The &s format borrows the string from the reply, so it is copied into watcher_ before the
  // reply is freed.
  g_variant_get(owner.get(), "(&s)", &name);
  watcher_ = name;
  owner.reset();
  glib::GVariantPtr reply(g_dbus_connection_call_sync(
      connection_.get(), watcher_.c_str(), kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kStartCallMs, nullptr, &error));
  if (!reply) {
    report_refusal(take_message(error));
    watcher_.clear();  // the watch tries once more
    return;
  }
  registered_ = true;
  reply.reset(g_dbus_connection_call_sync(
      connection_.get(), watcher_.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get", host_question(),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kStartCallMs, nullptr, &error));
  // A failed question counts as no host; the error is dropped because the item is registered
  // either way.
  g_clear_error(&error);
  set_host(host_in_reply(std::move(reply)));
}

// Reports the name's owner when the watch starts and whenever a new owner takes it; a different
// owner means registering again, and until its reply the item counts as not hosted.
void StatusNotifierItem::watcher_appeared(const char* owner) {
  if (registered_ && watcher_ == owner) return;  // joined at start
  watcher_ = owner;
  registered_ = false;
  set_host(false);
  // The generation rises with this call, so the reply to any earlier registration is ignored.
  g_dbus_connection_call(connection_.get(), owner, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         cancellable_.get(), &StatusNotifierItem::on_registered, new Pending{++generation_, this});
}

void StatusNotifierItem::watcher_vanished() {
  watcher_.clear();
  registered_ = false;
  // Drops any registration or host answer still on its way from the old watcher.
  ++generation_;
  set_host(false);
}

void StatusNotifierItem::on_registered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
  if (!reply) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    std::string text = take_message(error);
    // A refusal is reported only when the call was not cancelled and is still current; the item is
    // not read after a cancel, since it may be gone.
    if (!cancelled && static_cast<StatusNotifierItem*>(pending->item)->generation_ == pending->generation) {
      report_refusal(text);
    }
    return;
  }
  auto* item = static_cast<StatusNotifierItem*>(pending->item);
  if (item->generation_ != pending->generation) return;
  item->registered_ = true;
  item->ask_for_host();
}

void StatusNotifierItem::ask_for_host() {
  // Asked only once registered, and the answer applies only while the generation that asked is
  // still current.
  if (!registered_) return;
  g_dbus_connection_call(connection_.get(), watcher_.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                         host_question(), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                         &StatusNotifierItem::on_host_answer, new Pending{generation_, this});
}

void StatusNotifierItem::on_host_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
  // After a cancel the item may be gone, so nothing of it is touched.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_clear_error(&error);
    return;
  }
  g_clear_error(&error);
  auto* item = static_cast<StatusNotifierItem*>(pending->item);
  // An error reply leaves reply null, which reads as no host.
  const bool host = host_in_reply(std::move(reply));
  if (item->generation_ == pending->generation) item->set_host(host);
}

// A host came or went: the watcher's answer says whether any is left.
void StatusNotifierItem::on_host_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                                        GVariant*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  if (sender && item->watcher_ == sender) item->ask_for_host();
}

void StatusNotifierItem::set_host(bool host) {
  host_ = host;
  // Stored atomically; registered with no host, or a host with no registration, both give false.
  hosted_.store(registered_ && host_);
}

void StatusNotifierItem::emit(const char* signal, GVariant* parameters) {
  // A null destination broadcasts the signal; hosts then read the changed value back through
  // on_get_property.
  g_dbus_connection_emit_signal(connection_.get(), nullptr, kItemPath, kItemInterface, signal, parameters, nullptr);
}

Status StatusNotifierItem::set_menu(Menu menu) {
  // Runs on the main thread through main_.call and returns its status to the caller; spec_ changes
  // only when the menu object accepted the new menu.
  return main_.call([this, menu = std::move(menu)]() -> Status {
    // Without a bus connection the menu is kept for the next one.
    if (menu_) {
      if (auto s = menu_->set_menu(menu); !s) return s;
    }
    spec_.menu = menu;
    return {};
  });
}

Status StatusNotifierItem::set_icon(RgbaImage icon) {
  // The picture is checked on the caller's thread, before any work is handed to the main thread.
  if (auto s = check_picture(icon, "the tray icon"); !s) return s;
  return main_.call([this, icon = std::move(icon)]() -> Status {
    spec_.icon = icon;
    emit("NewIcon", nullptr);
    return {};
  });
}

Status StatusNotifierItem::set_tooltip(std::string tooltip) {
  return main_.call([this, tooltip = std::move(tooltip)]() -> Status {
    spec_.tooltip = tooltip;
    emit("NewTitle", nullptr);
    emit("NewToolTip", nullptr);
    return {};
  });
}

Status StatusNotifierItem::set_visible(bool visible) {
  // A hidden item stays registered as "Passive", which hosts leave out of the panel.
  return main_.call([this, visible]() -> Status {
    visible_ = visible;
    // NewStatus carries the new status itself, unlike the other signals, which make hosts read the
    // property again.
    emit("NewStatus", g_variant_new("(s)", visible ? "Active" : "Passive"));
    return {};
  });
}

void StatusNotifierItem::deliver(TrayIconEvent event) {
  // Each event is stamped with the item's id before the app's handler sees it; with no handler the
  // event is dropped.
  event.tray_id = spec_.id;
  if (spec_.on_icon_event) spec_.on_icon_event(app_, event);
}

void StatusNotifierItem::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                        GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = method;
  // Replied before dispatch, so a host never waits on the app's handler; Scroll and any other
  // method get the same empty reply.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A host sends these for a released button: left, middle and right.
  if (name == "Activate") item->deliver({TrayEventKind::click, MouseButton::left, ButtonState::released, {}});
  else if (name == "SecondaryActivate")
    item->deliver({TrayEventKind::click, MouseButton::middle, ButtonState::released, {}});
  else if (name == "ContextMenu") item->deliver({TrayEventKind::click, MouseButton::right, ButtonState::released, {}});
  // Scroll has no counterpart among the icon's events.
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                              const gchar* property, GError** error, gpointer self) {
  GVariant* value = static_cast<StatusNotifierItem*>(self)->property(property);
  // A null value from property() becomes an unknown-property error for the host.
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return value;
}

// Each call builds a new value from the current spec_ and visible_; Title and the ToolTip's text
// both come from the tooltip, and unused names answer with empty strings or empty pixmap arrays.
GVariant* StatusNotifierItem::property(const std::string& name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(spec_.id.c_str());
  if (name == "Title") return g_variant_new_string(spec_.tooltip.c_str());
  if (name == "Status") return g_variant_new_string(visible_ ? "Active" : "Passive");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (name == "IconPixmap") return pixmaps(spec_.icon);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return pixmaps(RgbaImage{});
  if (name == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps(RgbaImage{}), spec_.tooltip.c_str(), "");
  }
  // When true, hosts are asked to show the menu on a left click instead of sending Activate.
  if (name == "ItemIsMenu") return g_variant_new_boolean(spec_.menu_on_left_click);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

}  // namespace pictavo::shell::gtk
