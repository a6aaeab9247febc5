#include <windows.h>

#include <knownfolders.h>
#include <ole2.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/utf8_path.h"
#include "shell/protocol/app_run.h"
#include "shell/shell_builder.h"
#include "shell/win32/single_instance.h"
#include "shell/win32/user_folders.h"
#include "shell/win32/webview2_environment.h"
#include "shell/win32/win32_shell_app.h"

namespace pictavo::shell {
namespace {

std::string working_folder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  return error ? std::string() : utf8_from_path(folder);
}

// Pointer positions, monitor and window rectangles then agree in physical pixels.
void become_dpi_aware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  auto set = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (set && set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
  SetProcessDPIAware();
}

}  // namespace

Status run_shell_app(ShellBuilder builder, const AppConfig& config) {
  become_dpi_aware();
  // Single-threaded apartment: WebView2 and the shell's dialogs both need it on the UI thread.
  if (HRESULT ole = OleInitialize(nullptr); FAILED(ole)) {
    return make_error("COM cannot be started on the UI thread (error " + std::to_string(ole) + ")");
  }

  std::unique_ptr<common::InstanceGuard> guard;
  if (builder.single_instance) {
    auto claimed =
        win32::claim_single_instance(config.identifier, win32::SecondStart{builder.command_line, working_folder()});
    if (!claimed) return std::move(claimed).take_error();
    if (claimed->handed_over) {
      std::fflush(stdout);
      std::fflush(stderr);
      ExitProcess(0);  // nothing of the shell exists yet
    }
    guard = std::move(claimed->guard);
  }

  // WebView2's browser data beside the application's folders, not inside the cache folder:
  // that one is the pages' local-file scope and holds only what the program writes there.
  auto data_folder = win32::known_folder_with(FOLDERID_LocalAppData, config.identifier + "-webview2");
  if (!data_folder) return std::move(data_folder).take_error();
  auto loader_folder = win32::program_folder();
  if (!loader_folder) return std::move(loader_folder).take_error();

  auto* app = new win32::Win32ShellApp(std::move(builder), config);  // lives until the process ends
  if (!app->ui().ready()) return make_error("the UI thread's message window cannot be created");
  auto environment = win32::WebViewEnvironment::create(*loader_folder, *data_folder, win32::runtime_version_keys());
  if (!environment) return std::move(environment).take_error();
  app->set_environment(std::move(environment).value());

  run_app(*app, std::move(guard), [app] { app->ui().run_loop(); });
}

}  // namespace pictavo::shell
