#pragma once
// Owners of what GLib hands over to its caller (texts, errors, object references): each is freed
// once, with the call its kind needs, when its owner goes.
#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace pictavo::glib {

struct TextFree {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, TextFree>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, ErrorFree>;

// One reference to a GObject (a native dialog, say), dropped when the owner goes.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class Object>
using GObjectPtr = std::unique_ptr<Object, ObjectUnref>;

}  // namespace pictavo::glib
