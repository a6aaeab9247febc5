#pragma once
// The filter every page's content manager carries: WebKit refuses every load (documents,
// fetch, XHR, images, scripts, style sheets, sockets) of any scheme but the program's own two,
// and of the object URLs the pages make from what those served.
#include <webkit2/webkit2.h>

#include <filesystem>

#include "base/result.h"

namespace pictavo::shell::gtk {

// Compiles the rules into `store_folder` and loads them. Main thread, before the event loop
// runs: it turns the default main context until WebKit has answered.
Result<WebKitUserContentFilter*> build_request_filter(const std::filesystem::path& store_folder);

}  // namespace pictavo::shell::gtk
