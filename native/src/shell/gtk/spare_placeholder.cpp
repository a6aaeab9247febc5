#include "shell/gtk/spare_placeholder.h"

#include <string_view>

namespace pictavo::shell::gtk {

const char* committed_document_uri(WebKitWebView* view) {
  WebKitWebResource* main = webkit_web_view_get_main_resource(view);
  return main ? webkit_web_resource_get_uri(main) : nullptr;
}

bool shows_spare_placeholder(WebKitWebView* view) {
  const char* uri = committed_document_uri(view);
  return uri != nullptr && std::string_view(uri) == kSparePageUri;
}

}  // namespace pictavo::shell::gtk
