/*
 * Serves the web context's two URI schemes with its own URI splitting and header building.
 * Embedded pages are looked up, decompressed and sent from memory, while files below the app's
 * cache folder are streamed from an open descriptor. Every answer goes through finish, which sets
 * no-store caching and the content type, adding a UTF-8 charset for text. finish adds an open
 * Access-Control-Allow-Origin only to file answers. Failures are plain-text answers: 404 for an
 * unknown host or page, 403 for files out of scope, and 500 carrying the decompression error.
 */
#include "shell/gtk/page_schemes.h"

#include <string>
#include <string_view>

#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/local_file_scope.h"
#include "shell/gtk/local_file_stream.h"
#include "shell/protocol/page_resolver.h"

namespace pictavo::shell::gtk {
namespace {

using protocol::content_type_for;

struct SplitUri {
  std::string host;
  std::string path;  // still percent-encoded, without query or fragment
};

SplitUri split_uri(std::string_view uri) {
  SplitUri parts;
  auto authority = uri.find("://");
  if (authority == std::string_view::npos) return parts;
  uri.remove_prefix(authority + 3);
  auto path_start = uri.find_first_of("/?#");
  parts.host = std::string(uri.substr(0, path_start));
  // No path, or a query or fragment right after the host, means the root path.
  if (path_start == std::string_view::npos || uri[path_start] != '/') {
    parts.path.assign(1, '/');
    return parts;
  }
  uri.remove_prefix(path_start);
  parts.path = std::string(uri.substr(0, uri.find_first_of("?#")));
  return parts;
}

void finish(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status, const std::string& type,
            bool cross_origin) {
  // Created with its own reference, which is dropped at the end once the request has been finished
  // with it.
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response's own headers are what fetch sees; text is UTF-8.
  std::string full_type = type.rfind("text/", 0) == 0 ? type + "; charset=utf-8" : type;
  soup_message_headers_append(headers, "Content-Type", full_type.c_str());
  if (cross_origin) soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_bytes(WebKitURISchemeRequest* request, std::string bytes, int status, const std::string& type, bool cross_origin) {
  auto length = static_cast<gint64>(bytes.size());
  // The stream reads these bytes in place, so the string is tied to the stream's object data and
  // deleted with it, not when this function returns.
  auto* copy = new std::string(std::move(bytes));
  GInputStream* body = g_memory_input_stream_new_from_data(copy->data(), static_cast<gssize>(copy->size()),
                                                           [](gpointer) {});
  g_object_set_data_full(G_OBJECT(body), "pictavo-bytes", copy, [](gpointer data) { delete static_cast<std::string*>(data); });
  finish(request, body, length, status, type, cross_origin);
  // Only this function's own reference to the stream is dropped; the stream was handed to the
  // response inside finish.
  g_object_unref(body);
}

void serve_embedded_page(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<GtkShellApp*>(data);
  SplitUri uri = split_uri(webkit_uri_scheme_request_get_uri(request));
  if (uri.host != "localhost") return finish_bytes(request, "Not found", 404, "text/plain", false);
  // The path is still percent-encoded here; a null result means the page is not among the embedded
  // ones.
  const EmbeddedFile* file = protocol::find_page(app.config().pages, uri.path);
  if (!file) return finish_bytes(request, "Not found", 404, "text/plain", false);
  auto bytes = protocol::decompress_page(*file);
  // A page that cannot be decompressed is answered with 500, and the error's text is the body.
  if (!bytes) return finish_bytes(request, bytes.error(), 500, "text/plain", false);
  finish_bytes(request, std::move(bytes).value(), 200, content_type_for(file->name), false);
}

void serve_local_file(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<GtkShellApp*>(data);
  SplitUri uri = split_uri(webkit_uri_scheme_request_get_uri(request));
  auto cache = app.app_cache_folder();
  if (uri.host != "localhost" || !cache) return finish_bytes(request, "Forbidden", 403, "text/plain", true);
  LocalFile file = open_local_file(uri.path, *cache);
  if (!file.allowed) {
    // Only not_found becomes 404; every other refusal reason is answered with 403.
    bool missing = file.refusal == LocalFileRefusal::not_found;
    return finish_bytes(request, missing ? "Not found" : "Forbidden", missing ? 404 : 403, "text/plain", true);
  }
  GInputStream* body = local_file_stream(std::move(file.fd), file.size);
  finish(request, body, static_cast<gint64>(file.size), 200, content_type_for(file.name), true);
  g_object_unref(body);
}

}  // namespace

// Both handlers get the app as user data with no destroy function, so the app has to outlive the
// context's use of the schemes.
void register_page_schemes(GtkShellApp& app, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve_embedded_page, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, kFileScheme, serve_local_file, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kPageScheme, kFileScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace pictavo::shell::gtk
