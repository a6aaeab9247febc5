#include "shell/gtk/tray_menu.h"

#include <memory>
#include <set>
#include <utility>

#include "base/glib/glib_owners.h"
#include "encode/png_bytes.h"

namespace pictavo::shell::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

// dbusmenu labels mark an access key with "_"; a literal one is doubled.
std::string menu_label(const std::string& label) {
  std::string out;
  for (char c : label) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

// Any client on the bus may ask: each name and id counts once, so a request that repeats one a
// million times gets an answer no larger than one that names it once.
DbusMenu::Names strings(GVariant* array) {
  DbusMenu::Names out;
  GVariantIter iter;
  const gchar* text = nullptr;
  g_variant_iter_init(&iter, array);
  while (g_variant_iter_next(&iter, "&s", &text)) out.emplace(text);
  return out;
}

// In the order first asked.
std::vector<std::int32_t> ids_of(GVariant* array) {
  std::vector<std::int32_t> out;
  std::set<std::int32_t> seen;
  GVariantIter iter;
  gint32 id = 0;
  g_variant_iter_init(&iter, array);
  while (g_variant_iter_next(&iter, "i", &id))
    if (seen.insert(id).second) out.push_back(id);
  return out;
}

bool wanted(const DbusMenu::Names& names, const char* name) { return names.empty() || names.count(name) != 0; }

void return_unknown_id(GDBusMethodInvocation* invocation, std::int32_t id) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "Unknown menu item id %d",
                                        static_cast<int>(id));
}

}  // namespace

// The answer is on its way to the host before the entry acts: "quit" may end the process in
// the next moment, and a host left without its answer reports the click as failed.
void DbusMenu::answer_before_acting(GDBusMethodInvocation* invocation, GVariant* value) {
  g_dbus_method_invocation_return_value(invocation, value);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

DbusMenu::DbusMenu(GDBusConnection* connection, std::string path, Clicked clicked)
    : connection_(connection), path_(std::move(path)), clicked_(std::move(clicked)) {}

Result<std::unique_ptr<DbusMenu>> DbusMenu::create(GDBusConnection* connection, std::string path, Clicked clicked) {
  auto* info = interface_info();
  if (!info) return make_error("The tray menu's interface description is invalid");
  std::unique_ptr<DbusMenu> menu(new DbusMenu(connection, std::move(path), std::move(clicked)));
  static const GDBusInterfaceVTable vtable = {&DbusMenu::on_method_call, &DbusMenu::on_get_property, nullptr, {}};
  GError* error = nullptr;
  menu->registration_ =
      g_dbus_connection_register_object(connection, menu->path_.c_str(), info, &vtable, menu.get(), nullptr, &error);
  if (menu->registration_ == 0) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return make_error("The tray menu cannot be put on the session bus: " + text);
  }
  return menu;
}

DbusMenu::~DbusMenu() {
  if (registration_ != 0) g_dbus_connection_unregister_object(connection_, registration_);
}

Status DbusMenu::set_menu(const Menu& menu) {
  std::vector<Item> items;
  for (const auto& entry : menu.entries) {
    Item item{entry, {}};
    if (!entry.separator && entry.icon) {
      auto png = encode_png(*entry.icon);
      if (!png)
        return make_error("The picture of the menu entry \"" + entry.id + "\" cannot be encoded: " + png.error());
      item.png = std::move(*png);
    }
    items.push_back(std::move(item));
  }
  items_ = std::move(items);
  ++revision_;
  g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), kInterface, "LayoutUpdated",
                                g_variant_new("(ui)", revision_, 0), nullptr);
  return {};
}

GVariant* DbusMenu::properties(std::int32_t id, const Names& names) const {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (id == 0) {
    if (wanted(names, "children-display"))
      g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&props);
  }
  const Item& item = items_[static_cast<std::size_t>(id) - 1];
  if (item.entry.separator) {
    if (wanted(names, "type")) g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    if (wanted(names, "visible")) g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    return g_variant_builder_end(&props);
  }
  if (wanted(names, "label"))
    g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(menu_label(item.entry.label).c_str()));
  if (wanted(names, "enabled"))
    g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(item.entry.enabled));
  if (wanted(names, "visible")) g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
  if (!item.png.empty() && wanted(names, "icon-data")) {
    GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, item.png.data(), item.png.size(), 1);
    g_variant_builder_add(&props, "{sv}", "icon-data", data);
  }
  return g_variant_builder_end(&props);
}

GVariant* DbusMenu::layout(std::int32_t id, int depth, const Names& names) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == 0 && depth != 0) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      g_variant_builder_add(&children, "v", layout(static_cast<std::int32_t>(i + 1), depth - 1, names));
    }
  }
  return g_variant_new("(i@a{sv}av)", id, properties(id, names), &children);
}

void DbusMenu::dispatch_event(std::int32_t id, const std::string& event) const {
  if (event != "clicked" || id == 0) return;
  const Item& item = items_[static_cast<std::size_t>(id) - 1];
  if (item.entry.separator || !item.entry.enabled || !clicked_) return;
  // A copy: the handler may rebuild the menu under us.
  const std::string item_id = item.entry.id;
  clicked_(item_id);
}

void DbusMenu::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<DbusMenu*>(self)->handle(method, parameters, invocation);
}

void DbusMenu::handle(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  if (method == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = -1;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    auto wanted_names = strings(glib::GVariantPtr(names).get());
    if (!known(parent)) return return_unknown_id(invocation, parent);
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth, wanted_names)));
  } else if (method == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    auto asked = ids_of(glib::GVariantPtr(ids).get());
    auto wanted_names = strings(glib::GVariantPtr(names).get());
    if (asked.empty())
      for (std::size_t i = 0; i <= items_.size(); ++i) asked.push_back(static_cast<std::int32_t>(i));
    GVariantBuilder out;
    g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
    for (auto id : asked)
      if (known(id)) g_variant_builder_add(&out, "(i@a{sv})", id, properties(id, wanted_names));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
  } else if (method == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    if (!known(id)) return return_unknown_id(invocation, id);
    glib::GVariantPtr props(g_variant_ref_sink(properties(id, {name})));
    glib::GVariantPtr value(g_variant_lookup_value(props.get(), name, nullptr));
    if (!value) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "The menu item %d has no property %s", static_cast<int>(id), name);
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
  } else if (method == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    g_variant_get(parameters, "(i&svu)", &id, &event, &data, &timestamp);
    glib::GVariantPtr unused_data(data);
    std::string event_id = event;
    if (!known(id)) return return_unknown_id(invocation, id);
    answer_before_acting(invocation, nullptr);
    dispatch_event(id, event_id);
  } else if (method == "EventGroup") {
    GVariant* raw_events = nullptr;
    g_variant_get(parameters, "(@a(isvu))", &raw_events);
    glib::GVariantPtr events(raw_events);
    std::set<std::pair<std::int32_t, std::string>> seen;
    std::vector<std::pair<std::int32_t, std::string>> accepted;
    std::set<std::int32_t> refused;
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    GVariantIter iter;
    gint32 id = 0;
    const gchar* event = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    g_variant_iter_init(&iter, events.get());
    while (g_variant_iter_next(&iter, "(i&svu)", &id, &event, &data, &timestamp)) {
      glib::GVariantPtr unused_data(data);
      // One click per entry and call, however often a call repeats it.
      if (!known(id)) {
        if (refused.insert(id).second) g_variant_builder_add(&errors, "i", id);
      } else if (seen.emplace(id, event).second) {
        accepted.emplace_back(id, event);
      }
    }
    answer_before_acting(invocation, g_variant_new("(ai)", &errors));
    for (const auto& [item, name] : accepted) dispatch_event(item, name);
  } else if (method == "AboutToShow") {
    gint32 id = 0;
    g_variant_get(parameters, "(i)", &id);
    if (!known(id)) return return_unknown_id(invocation, id);
    // The menu is always complete: nothing to fill in before it opens.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (method == "AboutToShowGroup") {
    GVariant* ids = nullptr;
    g_variant_get(parameters, "(@ai)", &ids);
    GVariantBuilder updates;
    GVariantBuilder errors;
    g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    for (auto id : ids_of(glib::GVariantPtr(ids).get()))
      if (!known(id)) g_variant_builder_add(&errors, "i", id);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No method %s",
                                          method.c_str());
  }
}

GVariant* DbusMenu::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                    GError** error, gpointer) {
  const std::string name = property;
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

}  // namespace pictavo::shell::gtk
