/*
 * Answers the web context's two URI schemes. Page requests are resolved against the app's embedded
 * pages, and file requests against the app's cache folder, both through the protocol helpers. Each
 * answer ends in finish, which builds the response from a status, a type and the headers the
 * protocol gives for it. finish_bytes turns an in-memory answer into a stream whose bytes live
 * exactly as long as that stream. A test hook can hold back one named page for a set number of
 * seconds before it is served.
 */
#include "shell/gtk/page_resources.h"

#include <string>
#include <string_view>

#include "base/glib/glib_owners.h"
#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/local_file_scope.h"
#include "shell/gtk/local_file_stream.h"
#include "shell/protocol/page_resolver.h"
#include "shell/protocol/page_responses.h"

namespace pictavo::shell::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status, const std::string& type,
            bool cross_origin) {
  // The response is held by owned, so it is released when finish returns, after the request has
  // been finished with it.
  glib::GObjectPtr<WebKitURISchemeResponse> owned(webkit_uri_scheme_response_new(body, length));
  WebKitURISchemeResponse* response = owned.get();
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The response's own headers are what fetch sees.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Names and values come from protocol::response_headers for this type and cross-origin setting,
  // and are appended in the order it gives them.
  for (const auto& [name, value] : protocol::response_headers(type, cross_origin)) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_bytes(WebKitURISchemeRequest* request, protocol::PageResponse answer, bool cross_origin) {
  auto length = static_cast<gint64>(answer.body.size());
  // The body moves to the heap because the memory stream reads it in place. Its free function does
  // nothing, so the object data set below deletes the string when the stream goes.
  auto* copy = new std::string(std::move(answer.body));
  glib::GObjectPtr<GInputStream> body(
      g_memory_input_stream_new_from_data(copy->data(), static_cast<gssize>(copy->size()), [](gpointer) {}));
  g_object_set_data_full(G_OBJECT(body.get()), "pictavo-bytes", copy,
                         [](gpointer data) { delete static_cast<std::string*>(data); });
  finish(request, body.get(), length, answer.status, answer.content_type, cross_origin);
}

// Any host but localhost gets the not-found refusal; otherwise the embedded-page resolver picks
// the status, type and body. Page answers never ask for cross-origin headers.
void serve_page(WebKitURISchemeRequest* request, const GtkShellApp& app) {
  auto uri = protocol::split_request_uri(webkit_uri_scheme_request_get_uri(request));
  if (uri.host != "localhost")
    return finish_bytes(request, protocol::refused_request(LocalFileRefusal::not_found), false);
  finish_bytes(request, protocol::serve_embedded_page(app.config().pages, uri.path), false);
}

// A page request held back by the slow-page hook; the extra reference keeps the request alive past
// this handler until the timeout serves it.
struct HeldRequest {
  glib::GObjectPtr<WebKitURISchemeRequest> request;
  const GtkShellApp* app;
};

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<GtkShellApp*>(data);
  const auto& hooks = app.builder().test_hooks;
  // A slow_page_seconds of 0 turns the hook off; otherwise only a path equal to slow_page waits,
  // for example 3 s for that page and none for the others.
  if (hooks.slow_page_seconds != 0 &&
      protocol::split_request_uri(webkit_uri_scheme_request_get_uri(request)).path == hooks.slow_page) {
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, hooks.slow_page_seconds,
        +[](gpointer held) {
          auto* late = static_cast<HeldRequest*>(held);
          serve_page(late->request.get(), *late->app);
          return G_SOURCE_REMOVE;
        },
        new HeldRequest{glib::GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
                        &app},
        +[](gpointer held) { delete static_cast<HeldRequest*>(held); });
    return;
  }
  serve_page(request, app);
}

void on_file_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<GtkShellApp*>(data);
  auto uri = protocol::split_request_uri(webkit_uri_scheme_request_get_uri(request));
  auto cache = app.app_cache_folder();
  // Without a cache folder no file is in scope, so every request is refused as outside it, as is
  // any host but localhost.
  if (uri.host != "localhost" || !cache) {
    return finish_bytes(request, protocol::refused_request(LocalFileRefusal::outside_scope), true);
  }
  LocalFile file = open_local_file(uri.path, *cache);
  if (!file.allowed) return finish_bytes(request, protocol::refused_request(file.refusal), true);
  // The stream takes the open descriptor, so the file is read as the body is pulled rather than
  // loaded here.
  glib::GObjectPtr<GInputStream> body(local_file_stream(std::move(file.fd), file.size));
  finish(request, body.get(), static_cast<gint64>(file.size), 200, protocol::content_type_for(file.name), true);
}

}  // namespace

void register_page_schemes(GtkShellApp& app, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, on_page_request, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, kFileScheme, on_file_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kPageScheme, kFileScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace pictavo::shell::gtk
