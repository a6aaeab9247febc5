#include "shell/gtk/spare_warm_up.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "shell/gtk/spare_placeholder.h"
#include "shell/gtk/upload_pool.h"

namespace pictavo::shell::gtk {
namespace {

// The document says it is done through its title: it runs in a view no bridge serves.
constexpr std::string_view kDoneTitle = "warm";
// A document that never ends (a page that fails to arrive) lets the view go all the same.
constexpr guint kDeadlineMs = 10000;

std::string warm_up_document(const char* page) {
  // Scripts are dropped before the markup is adopted, and adopted markup never runs any, so
  // nothing of the page's own reaches the core. Every hidden part is shown, to draw all of them.
  return "<!doctype html><title></title><body><script>(async () => {\n"
         "  const frame = () => new Promise((done) => requestAnimationFrame(() => done()));\n"
         "  try {\n"
         "    const text = await (await fetch(" +
         nlohmann::json(std::string(page)).dump() +
         ")).text();\n"
         "    const page = new DOMParser().parseFromString(text, 'text/html');\n"
         "    page.querySelectorAll('script').forEach((script) => script.remove());\n"
         "    const sheets = [...page.querySelectorAll('link[rel=stylesheet]')].map((link) => {\n"
         "      const sheet = document.createElement('link');\n"
         "      sheet.rel = 'stylesheet';\n"
         "      sheet.href = link.getAttribute('href');\n"
         "      const loaded = new Promise((done) => { sheet.onload = sheet.onerror = done; });\n"
         "      document.head.append(sheet);\n"
         "      return loaded;\n"
         "    });\n"
         "    await Promise.all(sheets);\n"
         "    const nodes = [...page.body.childNodes].map((node) => document.importNode(node, true));\n"
         "    document.body.replaceChildren(...nodes);\n"
         "    document.querySelectorAll('[hidden]').forEach((element) => { element.hidden = false; });\n"
         "    await frame();\n"
         "    await frame();\n"
         "  } catch (error) {}\n"
         "  document.body.replaceChildren();\n"
         "  document.querySelectorAll('link').forEach((link) => link.remove());\n"
         "  await frame();\n"
         "  await frame();\n"
         "  document.title = " +
         nlohmann::json(std::string(kDoneTitle)).dump() +
         ";\n"
         "})();</script>";
}

}  // namespace

SpareWarmUp::SpareWarmUp(WebKitWebView* view, const char* page, std::function<void()> done)
    : view_(view), done_(std::move(done)) {
  window_ = gtk_offscreen_window_new();
  g_object_ref_sink(window_);
  GdkRectangle screen{0, 0, 1280, 720};
  GdkDisplay* display = gdk_display_get_default();
  if (GdkMonitor* monitor = display ? gdk_display_get_monitor(display, 0) : nullptr)
    gdk_monitor_get_geometry(monitor, &screen);
  // A quarter of the screen: the shaders, fonts and styles are the same at any size, and what
  // the frame's buffers and tiles take, which the process keeps, a quarter of it.
  gtk_window_set_default_size(GTK_WINDOW(window_), std::max(screen.width / 2, 1), std::max(screen.height / 2, 1));
  // Whatever the view draws last stays with it; clear, it shows nothing wherever it lands.
  GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view_, &clear);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
  deadline_ = g_timeout_add(kDeadlineMs, on_deadline, this);
  webkit_web_view_load_html(view_, warm_up_document(page).c_str(), kSparePageUri);
}

SpareWarmUp::~SpareWarmUp() { leave_window(); }

void SpareWarmUp::leave_window() {
  if (deadline_ != 0) g_source_remove(deadline_);
  deadline_ = 0;
  if (!window_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  // Out first: the window's end would take the view with it.
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  window_ = nullptr;
  GdkRGBA white{1, 1, 1, 1};
  webkit_web_view_set_background_color(view_, &white);
  // The off-screen window's drawing went through the toolkit's upload pool; it is free now.
  let_free_upload_pools_go(gdk_display_get_default());
}

void SpareWarmUp::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  const char* title = webkit_web_view_get_title(view);
  if (title && std::string_view(title) == kDoneTitle) static_cast<SpareWarmUp*>(data)->finish();
}

gboolean SpareWarmUp::on_deadline(gpointer data) {
  auto* self = static_cast<SpareWarmUp*>(data);
  self->deadline_ = 0;
  self->finish();
  return G_SOURCE_REMOVE;
}

void SpareWarmUp::finish() {
  if (!window_) return;
  leave_window();
  // Last: it may let this object go.
  auto done = std::move(done_);
  if (done) done();
}

}  // namespace pictavo::shell::gtk
