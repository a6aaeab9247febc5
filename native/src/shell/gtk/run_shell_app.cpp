#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/heap_policy.h"
#include "shell/gtk/single_instance.h"
#include "shell/gtk/software_gl.h"
#include "shell/gtk/xdg_folders.h"
#include "shell/protocol/app_run.h"
#include "shell/shell_builder.h"

namespace pictavo::shell {
namespace {

std::string working_folder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace

Status run_shell_app(ShellBuilder builder, const AppConfig& config) {
  gtk::drop_relative_xdg_folders();
  gtk::give_large_blocks_back_when_freed();
  std::unique_ptr<common::InstanceGuard> guard;
  if (builder.single_instance) {
    auto claimed = gtk::claim_single_instance(g_get_user_runtime_dir(), config.identifier,
                                              gtk::SecondStart{builder.command_line, working_folder()});
    if (!claimed) return std::move(claimed).take_error();
    if (claimed->handed_over) {
      std::fflush(stdout);
      std::fflush(stderr);
      _exit(0);  // nothing of the shell exists yet
    }
    guard = std::move(claimed->guard);
  }

  // The OS services speak X11; a Wayland session runs us through XWayland.
  gdk_set_allowed_backends("x11");
  g_set_prgname(config.identifier.c_str());
  g_set_application_name(config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return make_error(display && *display ? "the X display " + std::string(display) + " cannot be opened"
                                          : std::string("there is no X display (DISPLAY is not set)"));
  }

  const bool gl_in_software = gtk::gl_renders_in_software(gdk_display_get_default());
  gtk::paint_pages_on_the_cpu_without_a_gpu(gl_in_software);
  // Lives until the process ends.
  auto* app = new gtk::GtkShellApp(std::move(builder), config, gl_in_software);
  // Before the loop runs, so that waiting for WebKit runs nothing of ours.
  if (auto prepared = app->prepare_web_context(); !prepared) return prepared;
  run_app(*app, std::move(guard), [] { gtk_main(); });
}

}  // namespace pictavo::shell
