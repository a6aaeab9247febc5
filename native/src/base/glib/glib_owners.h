#pragma once
// Owners of what GLib hands over to its caller: each text, error, object, variant and byte-block
// reference is freed once, with the call its kind needs, when its owner goes.
#include <glib-object.h>
#include <glib.h>

#include <memory>

#include "base/free_with.h"

namespace pictavo::glib {

using GText = std::unique_ptr<gchar, FreeWith<g_free>>;
using GErrorPtr = std::unique_ptr<GError, FreeWith<g_error_free>>;
using GVariantPtr = std::unique_ptr<GVariant, FreeWith<g_variant_unref>>;
using GBytesPtr = std::unique_ptr<GBytes, FreeWith<g_bytes_unref>>;
template <class Object>
using GObjectPtr = std::unique_ptr<Object, FreeWith<g_object_unref>>;

}  // namespace pictavo::glib
