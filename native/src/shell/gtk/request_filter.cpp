#include "shell/gtk/request_filter.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/glib/glib_owners.h"

namespace pictavo::shell::gtk {
namespace {

// Everything is blocked, then the program's schemes are let through. Object URLs hold bytes
// the page already has; nothing behind them leaves the process.
constexpr const char* kRules = R"JSON([
  {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^pictavo://"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^pictavo-file://"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^blob:"}, "action": {"type": "ignore-previous-rules"}}
])JSON";

constexpr const char* kFilterName = "pictavo-requests";

struct Compiling {
  WebKitUserContentFilter* filter = nullptr;
  std::string error;
  bool done = false;
};

void on_saved(GObject* store, GAsyncResult* result, gpointer data) {
  auto& compiling = *static_cast<Compiling*>(data);
  GError* raw = nullptr;
  compiling.filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &raw);
  if (glib::GErrorPtr error{raw}) compiling.error = error->message;
  compiling.done = true;
}

}  // namespace

Result<WebKitUserContentFilter*> build_request_filter(const std::filesystem::path& store_folder) {
  if (g_mkdir_with_parents(store_folder.c_str(), 0700) != 0) {
    return make_error("the page request filter cannot be stored in " + store_folder.string() + ": " +
                      std::strerror(errno));
  }
  glib::GObjectPtr<WebKitUserContentFilterStore> store(webkit_user_content_filter_store_new(store_folder.c_str()));
  glib::GBytesPtr rules(g_bytes_new_static(kRules, std::strlen(kRules)));
  Compiling compiling;
  webkit_user_content_filter_store_save(store.get(), kFilterName, rules.get(), nullptr, on_saved, &compiling);
  while (!compiling.done) g_main_context_iteration(nullptr, TRUE);
  if (!compiling.filter) return make_error("the page request filter cannot be built: " + compiling.error);
  return compiling.filter;
}

}  // namespace pictavo::shell::gtk
