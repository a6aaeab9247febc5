#pragma once
// A frozen image under a window's page: on screen the moment the window maps, whatever the
// page's own loading takes, and showing wherever the page has drawn nothing yet. The page lies
// above it and gets pointer and keys from the start, exactly as without it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>

#include "base/geometry.h"
#include "shell/gtk/backdrop/backdrop_pixels.h"

namespace pictavo::shell::gtk {

// Lays `view` over a layer that paints `pixels` (the window's full size, physical pixels) and
// makes them the native window's own background, which the server paints as the window maps.
// Call before `window` is realized, and before anything else listens for its destruction: the
// pixels' memory is given back as that begins. Gives back the container to put into the window.
GtkWidget* lay_over_backdrop(GtkWidget* window, GtkWidget* view, std::unique_ptr<BackdropPixels> pixels);

// Shows the backdrop at once, in a cover of the server's own at `at` (screen pixels; else where
// the window will map), until the window has mapped and painted itself; no-op for a window
// without a backdrop or one already mapped. Call just before showing the window.
void cover_until_painted(GtkWidget* window, std::optional<PhysicalPosition> at);

// Tells the view's pages that they lie over a backdrop: their root element carries the
// attribute "data-backdrop", so that a page may leave clear what it would paint before its
// content is ready. Call before the view loads its page.
void mark_page_over_backdrop(WebKitWebView* view);

}  // namespace pictavo::shell::gtk
