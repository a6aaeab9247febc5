#include "shell/gtk/page_recovery.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

namespace pictavo::shell::gtk {
namespace {

// A page that takes its process down every time is loaded again at most this often; a death
// beyond the budget waits for it, so a page keeps recovering for the program's whole life.
constexpr std::size_t kReloadsPerWindow = 5;
constexpr gint64 kReloadWindowMicroseconds = gint64{60} * G_USEC_PER_SEC;

// Far beyond any load of a local page, even on a machine under heavy load.
constexpr guint kLoadDeadlineSeconds = 20;

constexpr const char* kReloadsKey = "pictavo-reload-times";
constexpr const char* kPageUriKey = "pictavo-page-uri";
constexpr const char* kDeadlineKey = "pictavo-load-deadline";
constexpr const char* kCommittedKey = "pictavo-committed-uri";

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

// When each of the view's recent reloads was asked for (monotonic microseconds).
using ReloadTimes = std::deque<gint64>;

ReloadTimes& reload_times(WebKitWebView* view) {
  auto* times = static_cast<ReloadTimes*>(g_object_get_data(G_OBJECT(view), kReloadsKey));
  if (times == nullptr) {
    times = new ReloadTimes;
    g_object_set_data_full(
        G_OBJECT(view), kReloadsKey, times, +[](gpointer data) { delete static_cast<ReloadTimes*>(data); });
  }
  return *times;
}

// How long the next reload must wait for the budget; 0 when it may go now.
gint64 reload_wait(ReloadTimes& times, gint64 now) {
  while (!times.empty() && now - times.front() >= kReloadWindowMicroseconds) times.pop_front();
  if (times.size() < kReloadsPerWindow) return 0;
  return times.front() + kReloadWindowMicroseconds - now;
}

void load_again(WebKitWebView* view) {
  reload_times(view).push_back(g_get_monotonic_time());
  const auto* page = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kPageUriKey));
  // A page that never committed has nothing to reload (a reload would bring back whatever the
  // view showed before it): it is asked for again, once the view has finished with its dead
  // process (a load asked for inside the termination signal never starts).
  const auto* committed = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kCommittedKey));
  if (page && (!committed || std::strcmp(committed, page) != 0)) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, 200, on_ask_again, g_object_ref(view), g_object_unref);
    return;
  }
  if (page) arm_deadline(view);
  webkit_web_view_reload(view);
}

gboolean on_budget_allows(gpointer data) {
  load_again(static_cast<WebKitWebView*>(data));
  return G_SOURCE_REMOVE;
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  disarm_deadline(view);
  const auto* page = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kPageUriKey));
  const char* uri = page ? page : webkit_web_view_get_uri(view);
  if (uri && !*uri) uri = nullptr;
  gint64 wait = reload_wait(reload_times(view), g_get_monotonic_time());
  if (wait == 0) {
    std::fprintf(stderr, "Pictavo: the web process of %s %s; loading the page again\n", uri ? uri : "a page",
                 termination_text(reason));
    std::fflush(stderr);
    load_again(view);
    return;
  }
  auto seconds = static_cast<guint>((wait + G_USEC_PER_SEC - 1) / G_USEC_PER_SEC);
  std::fprintf(stderr, "Pictavo: the web process of %s %s; loading the page again in %u s\n", uri ? uri : "a page",
               termination_text(reason), seconds);
  std::fflush(stderr);
  g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, seconds, on_budget_allows, g_object_ref(view), g_object_unref);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    g_object_set_data_full(G_OBJECT(view), kCommittedKey, g_strdup(webkit_web_view_get_uri(view)), g_free);
  }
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
