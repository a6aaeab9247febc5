#include "shell/gtk/page_recovery.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "base/glib/glib_owners.h"
#include "shell/gtk/spare_placeholder.h"

namespace pictavo::shell::gtk {
namespace {

// A page that takes its process down every time is loaded again at most this often; a death
// beyond the budget waits for it, so a page keeps recovering for the program's whole life.
constexpr std::size_t kReloadsPerWindow = 5;
constexpr gint64 kReloadWindowMicroseconds = gint64{60} * G_USEC_PER_SEC;

// Far beyond any load of a local page on an idle machine; a heavily loaded one takes longer,
// which is why a late load only makes the shell ask whether its web process still answers.
constexpr guint kLoadDeadlineSeconds = 20;
// How long a web process may take to answer before it counts as not running.
constexpr guint kAnswerSeconds = 5;
// A load in a process that keeps answering is waited for this many deadlines, then reported.
constexpr guint kDeadlinesPerLoad = 6;

constexpr const char* kReloadsKey = "pictavo-reload-times";
constexpr const char* kPageUriKey = "pictavo-page-uri";
constexpr const char* kCommittedUriKey = "pictavo-committed-uri";
constexpr const char* kDeadlineKey = "pictavo-load-deadline";
constexpr const char* kDeadlineSecondsKey = "pictavo-load-deadline-seconds";

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "ran out of memory";
    // Only a web process that does not answer past a load's deadline is stopped.
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was stopped";
  }
  return "ended";
}

const char* watched_page(WebKitWebView* view) {
  const auto* page = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kPageUriKey));
  return page ? page : "a page";
}

void disarm_deadline(WebKitWebView* view) { g_object_set_data(G_OBJECT(view), kDeadlineKey, nullptr); }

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
  // A page that never committed has nothing to reload: it is asked for again, once the view
  // has finished with its dead process (a load asked for inside the termination signal never
  // starts). The view's own address names a load still pending, so the commit is kept here.
  const auto* committed = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kCommittedUriKey));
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
    const char* document = committed_document_uri(view);
    g_object_set_data_full(G_OBJECT(view), kCommittedUriKey,
                           g_strdup(document ? document : webkit_web_view_get_uri(view)), g_free);
  }
  // The end of a spare's placeholder is not that of the page asked for after it.
  if (event == WEBKIT_LOAD_FINISHED && !shows_spare_placeholder(view)) disarm_deadline(view);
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

// Each deadline that passes asks the web process to evaluate this; the answer needs its main loop.
constexpr const char* kPing = "0";

// The deadline's state for one load: the pending timeout (the deadline, or the wait for an
// answer) and the question in flight.
struct LoadWatch {
  WebKitWebView* view = nullptr;
  guint timeout = 0;
  GCancellable* question = nullptr;
  guint waited = 0;  // seconds since the load was asked for, counted in deadlines

  LoadWatch() = default;
  LoadWatch(const LoadWatch&) = delete;
  LoadWatch& operator=(const LoadWatch&) = delete;
  ~LoadWatch() {
    if (timeout != 0) g_source_remove(timeout);
    if (question) {
      g_cancellable_cancel(question);
      g_object_unref(question);
    }
  }
};

guint deadline_seconds(WebKitWebView* view) {
  guint chosen = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(view), kDeadlineSecondsKey));
  return chosen != 0 ? chosen : kLoadDeadlineSeconds;
}

LoadWatch* load_watch(WebKitWebView* view) {
  return static_cast<LoadWatch*>(g_object_get_data(G_OBJECT(view), kDeadlineKey));
}

gboolean on_no_answer(gpointer data) {
  auto* watch = static_cast<LoadWatch*>(data);
  watch->timeout = 0;  // the source ends with this call
  WebKitWebView* view = watch->view;
  std::fprintf(stderr, "Pictavo: %s has not loaded after %u s; stopping its web process\n", watched_page(view),
               watch->waited);
  std::fflush(stderr);
  disarm_deadline(view);
  webkit_web_view_terminate_web_process(view);
  return G_SOURCE_REMOVE;
}

gboolean on_deadline(gpointer data);

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* question = static_cast<GCancellable*>(data);
  auto* view = WEBKIT_WEB_VIEW(source);
  GError* failure = nullptr;
  glib::GObjectPtr<JSCValue> value{webkit_web_view_evaluate_javascript_finish(view, result, &failure)};
  glib::GErrorPtr error{failure};
  // A script error comes from the web process as well; anything else was answered without it.
  bool answered = value != nullptr || (error && error->domain == WEBKIT_JAVASCRIPT_ERROR);
  LoadWatch* watch = load_watch(view);
  bool current = watch && watch->question == question;
  g_object_unref(question);
  if (!current || !answered) return;
  g_object_unref(watch->question);
  watch->question = nullptr;
  if (watch->timeout != 0) g_source_remove(watch->timeout);
  watch->timeout = 0;
  guint deadline = deadline_seconds(view);
  if (watch->waited >= deadline * kDeadlinesPerLoad) {
    // Stopping a process that answers would only make every page in it load again.
    std::fprintf(stderr, "Pictavo: %s has not loaded after %u s, though its web process answers\n", watched_page(view),
                 watch->waited);
    std::fflush(stderr);
    disarm_deadline(view);
    return;
  }
  if (!webkit_web_view_is_loading(view)) {
    // Neither finished nor failed, and no longer going on in a process that answers: the load
    // went missing, as one asked for while its process was ending does.
    std::fprintf(stderr, "Pictavo: %s has not loaded after %u s and is not loading; asking for it again\n",
                 watched_page(view), watch->waited);
    std::fflush(stderr);
    guint waited = watch->waited;
    std::string page = watched_page(view);  // the key is replaced by the load
    load_watched_page(view, page.c_str());
    load_watch(view)->waited = waited;
    return;
  }
  watch->timeout = g_timeout_add_seconds(deadline, on_deadline, watch);
}

// A load that is late may be slow or may sit in a web process that no longer runs: the
// process is asked a question, and stopped only when it gives no answer.
gboolean on_deadline(gpointer data) {
  auto* watch = static_cast<LoadWatch*>(data);
  watch->timeout = 0;  // the source ends with this call
  watch->waited += deadline_seconds(watch->view);
  watch->question = g_cancellable_new();
  webkit_web_view_evaluate_javascript(watch->view, kPing, -1, nullptr, nullptr, watch->question, on_answer,
                                      g_object_ref(watch->question));
  watch->timeout = g_timeout_add_seconds(kAnswerSeconds, on_no_answer, watch);
  return G_SOURCE_REMOVE;
}

void arm_deadline(WebKitWebView* view) {
  auto* watch = new LoadWatch;
  watch->view = view;
  watch->timeout = g_timeout_add_seconds(deadline_seconds(view), on_deadline, watch);
  // Replacing the data ends the watch of an earlier load.
  g_object_set_data_full(
      G_OBJECT(view), kDeadlineKey, watch, +[](gpointer data) { delete static_cast<LoadWatch*>(data); });
}

}  // namespace

void watch_page_failures(WebKitWebView* view, guint deadline_seconds) {
  if (deadline_seconds != 0) {
    g_object_set_data(G_OBJECT(view), kDeadlineSecondsKey, GUINT_TO_POINTER(deadline_seconds));
  }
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
