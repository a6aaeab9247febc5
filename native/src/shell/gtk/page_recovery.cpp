#include "shell/gtk/page_recovery.h"

#include <cstdio>

namespace pictavo::shell::gtk {
namespace {

// A page that takes its process down every time is not loaded for ever.
constexpr int kMaxReloads = 3;

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "ran out of memory";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was stopped";
  }
  return "ended";
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  auto reloads = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "pictavo-reloads"));
  bool again = reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && reloads < kMaxReloads;
  std::fprintf(stderr, "Pictavo: the web process of %s %s%s\n", uri ? uri : "a page", termination_text(reason),
               again ? "; loading the page again" : "");
  std::fflush(stderr);
  if (!again) return;
  g_object_set_data(G_OBJECT(view), "pictavo-reloads", GINT_TO_POINTER(reloads + 1));
  webkit_web_view_reload(view);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  // A load replaced by the next one is not a failure, nor a navigation we refused ourselves.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  if (error && error->domain == WEBKIT_POLICY_ERROR) return FALSE;
  std::fprintf(stderr, "Pictavo: %s could not be loaded: %s\n", uri ? uri : "a page", error ? error->message : "");
  std::fflush(stderr);
  return FALSE;
}

}  // namespace

void watch_page_failures(WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

}  // namespace pictavo::shell::gtk
