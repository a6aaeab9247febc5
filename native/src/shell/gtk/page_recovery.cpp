#include "shell/gtk/page_recovery.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace pictavo::shell::gtk {
namespace {

// A page that takes its process down every time is not loaded for ever.
constexpr int kMaxReloads = 3;

// Far beyond any load of a local page, even on a machine under heavy load.
constexpr guint kLoadDeadlineSeconds = 20;

constexpr const char* kReloadsKey = "pictavo-reloads";
constexpr const char* kPageUriKey = "pictavo-page-uri";
constexpr const char* kDeadlineKey = "pictavo-load-deadline";

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "ran out of memory";
    // Only the load deadline below stops a web process.
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was stopped";
  }
  return "ended";
}

void disarm_deadline(WebKitWebView* view) { g_object_set_data(G_OBJECT(view), kDeadlineKey, nullptr); }

void remove_source(gpointer id) { g_source_remove(GPOINTER_TO_UINT(id)); }

void arm_deadline(WebKitWebView* view);

gboolean on_ask_again(gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  if (const auto* asked = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kPageUriKey))) {
    std::string page = asked;  // the key is replaced by the load
    load_watched_page(view, page.c_str());
  }
  return G_SOURCE_REMOVE;
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  disarm_deadline(view);
  const auto* page = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kPageUriKey));
  const char* uri = page ? page : webkit_web_view_get_uri(view);
  if (uri && !*uri) uri = nullptr;
  auto reloads = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kReloadsKey));
  bool again = reloads < kMaxReloads;
  std::fprintf(stderr, "Pictavo: the web process of %s %s%s\n", uri ? uri : "a page", termination_text(reason),
               again ? "; loading the page again" : "");
  std::fflush(stderr);
  if (!again) return;
  g_object_set_data(G_OBJECT(view), kReloadsKey, GINT_TO_POINTER(reloads + 1));
  // A page that never committed has nothing to reload: it is asked for again, once the view
  // has finished with its dead process (a load asked for inside this signal never starts).
  const char* committed = webkit_web_view_get_uri(view);
  if (page && (!committed || std::strcmp(committed, page) != 0)) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, 200, on_ask_again, g_object_ref(view), g_object_unref);
    return;
  }
  if (page) arm_deadline(view);
  webkit_web_view_reload(view);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) disarm_deadline(view);
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  // A load replaced by the next one is not a failure, nor a navigation we refused ourselves.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  if (error && error->domain == WEBKIT_POLICY_ERROR) return FALSE;
  disarm_deadline(view);
  std::fprintf(stderr, "Pictavo: %s could not be loaded: %s\n", uri ? uri : "a page", error ? error->message : "");
  std::fflush(stderr);
  return FALSE;
}

gboolean on_deadline(gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  // The source ends with this call: its id is dropped without removing it.
  g_object_steal_data(G_OBJECT(view), kDeadlineKey);
  const auto* page = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kPageUriKey));
  std::fprintf(stderr, "Pictavo: %s has not loaded after %u s; stopping its web process\n", page ? page : "a page",
               kLoadDeadlineSeconds);
  std::fflush(stderr);
  webkit_web_view_terminate_web_process(view);
  return G_SOURCE_REMOVE;
}

void arm_deadline(WebKitWebView* view) {
  guint id = g_timeout_add_seconds(kLoadDeadlineSeconds, on_deadline, view);
  // Replacing the data removes the deadline of an earlier load.
  g_object_set_data_full(G_OBJECT(view), kDeadlineKey, GUINT_TO_POINTER(id), remove_source);
}

}  // namespace

void watch_page_failures(WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  // A view on its way out has no page to wait for.
  g_signal_connect(view, "destroy", G_CALLBACK(+[](WebKitWebView* gone, gpointer) { disarm_deadline(gone); }), nullptr);
}

void load_watched_page(WebKitWebView* view, const char* uri) {
  g_object_set_data_full(G_OBJECT(view), kPageUriKey, g_strdup(uri), g_free);
  arm_deadline(view);
  webkit_web_view_load_uri(view, uri);
}

}  // namespace pictavo::shell::gtk
