#pragma once
// A tray menu exported as com.canonical.dbusmenu: the host on the other end draws it and sends
// back which entry was clicked. Main thread only.
#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/tray.h"

namespace pictavo::shell::gtk {

class DbusMenu {
 public:
  using Clicked = std::function<void(const std::string& item_id)>;
  // The property names a host asks for; empty means all of them.
  using Names = std::set<std::string>;

  // Exports the object at `path` on the connection; the connection is borrowed.
  static Result<std::unique_ptr<DbusMenu>> create(GDBusConnection* connection, std::string path, Clicked clicked);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Replaces every entry and tells an open host to read the layout again.
  Status set_menu(const Menu& menu);

  const std::string& path() const { return path_; }

 private:
  struct Item {
    MenuEntry entry;
    std::vector<std::uint8_t> png;  // the entry's picture as dbusmenu carries it
  };

  DbusMenu(GDBusConnection* connection, std::string path, Clicked clicked);

  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                   const gchar* property, GError** error, gpointer self);

  void handle(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  bool known(std::int32_t id) const { return id >= 0 && static_cast<std::size_t>(id) <= items_.size(); }
  GVariant* properties(std::int32_t id, const Names& names) const;
  GVariant* layout(std::int32_t id, int depth, const Names& names) const;
  void dispatch_event(std::int32_t id, const std::string& event) const;
  void answer_before_acting(GDBusMethodInvocation* invocation, GVariant* value);

  GDBusConnection* connection_;
  std::string path_;
  Clicked clicked_;
  unsigned registration_ = 0;
  std::uint32_t revision_ = 1;
  std::vector<Item> items_;  // item id = index + 1; id 0 is the root
};

}  // namespace pictavo::shell::gtk
