#pragma once
// Owners of WebKit's own reference-counted boxes (its GObjects take glib::GObjectPtr).
#include <webkit2/webkit2.h>

#include <memory>

#include "base/free_with.h"

namespace pictavo::shell::gtk {

using UserScriptPtr = std::unique_ptr<WebKitUserScript, FreeWith<webkit_user_script_unref>>;
using UserStyleSheetPtr = std::unique_ptr<WebKitUserStyleSheet, FreeWith<webkit_user_style_sheet_unref>>;
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, FreeWith<webkit_script_message_reply_unref>>;
using MemoryPressurePtr = std::unique_ptr<WebKitMemoryPressureSettings, FreeWith<webkit_memory_pressure_settings_free>>;

}  // namespace pictavo::shell::gtk
