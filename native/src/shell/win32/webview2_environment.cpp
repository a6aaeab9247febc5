/*
 * Loads the WebView2 loader library from a given folder by full path and finds its
 * environment-creation export. It then starts the environment and runs this thread's message loop
 * until the runtime reports back. The resulting WebViewEnvironment owns both the library handle
 * and the environment. Every failure, from a runtime that is not installed to a loop ended by the
 * program, comes back as an error message instead.
 */
#include "shell/win32/webview2_environment.h"

#include <memory>
#include <string>
#include <utility>

#include "base/windows/wide_text.h"
#include "shell/win32/com_callback.h"
#include "shell/win32/win32_error.h"

namespace pictavo::shell::win32 {
using pictavo::windows::ComPtr;

namespace {

using EnvironmentCallback = ComCallback<webview2::EnvironmentCompletedHandler, HRESULT, webview2::Environment*>;

}  // namespace

// Takes the loader handle with exchange, so the moved-from object holds null and its destructor
// frees nothing.
WebViewEnvironment::WebViewEnvironment(WebViewEnvironment&& other) noexcept
    : loader_(std::exchange(other.loader_, nullptr)), environment_(std::move(other.environment_)) {}

// Swapping hands this object's old handles to other, and they are released when other is
// destroyed.
WebViewEnvironment& WebViewEnvironment::operator=(WebViewEnvironment&& other) noexcept {
  std::swap(loader_, other.loader_);
  std::swap(environment_, other.environment_);
  return *this;
}

// The environment is released while the loader is still loaded, and only then is the library
// freed.
WebViewEnvironment::~WebViewEnvironment() {
  environment_.reset();
  if (loader_) FreeLibrary(loader_);
}

Result<WebViewEnvironment> WebViewEnvironment::create(const std::filesystem::path& loader_folder,
                                                      const std::filesystem::path& user_data_folder,
                                                      const std::vector<RuntimeVersionKey>& version_keys) {
  // Checked first, so that an absent runtime gets its own message rather than a loading or
  // creation error.
  if (!installed_runtime_version(version_keys)) {
    return make_error("the Microsoft Edge WebView2 Runtime is not installed");
  }
  WebViewEnvironment made;
  // By its full path, so that no other folder on the search path can supply it.
  const std::filesystem::path loader = loader_folder / kLoaderName;
  // Because the path is absolute, this flag makes Windows look for the loader's own dependencies
  // starting in its folder.
  made.loader_ = LoadLibraryExW(loader.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!made.loader_) {
    return make_error(windows::utf8_from_wide(loader.wstring()) +
                      " cannot be loaded: " + win32_error_text(GetLastError()));
  }
  // A null result means the library does not export this name.
  auto create = reinterpret_cast<webview2::CreateEnvironmentFunction>(
      reinterpret_cast<void*>(GetProcAddress(made.loader_, "CreateCoreWebView2EnvironmentWithOptions")));
  if (!create) return make_error(windows::utf8_from_wide(loader.wstring()) + " is not the WebView2 loader");

  // The completion may come after a failed wait; it then finds only this shared record.
  struct Outcome {
    bool done = false;
    HRESULT error = E_FAIL;
    ComPtr<webview2::Environment> environment;
  };
  // The handler's lambda holds this pointer by value, so the record lives as long as the handler,
  // whether or not this function is still waiting.
  auto outcome = std::make_shared<Outcome>();
  auto handler = EnvironmentCallback::make([outcome](HRESULT error, webview2::Environment* environment) {
    outcome->error = error;
    if (SUCCEEDED(error) && environment) outcome->environment = ComPtr<webview2::Environment>(environment);
    outcome->done = true;
    return S_OK;
  });
  // A null browser folder and null options are passed.
  HRESULT started = create(nullptr, user_data_folder.c_str(), nullptr, handler.get());
  if (FAILED(started)) {
    return make_error("the WebView2 environment cannot be created: " + win32_error_text(static_cast<DWORD>(started)));
  }
  MSG message{};
  // Every message for this thread is dispatched while waiting, so window procedures keep running
  // until the completion sets done.
  while (!outcome->done) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // A return of 0 means WM_QUIT was taken. It is posted again with the same exit code so the
      // main loop still ends, while -1 only reports the error.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that follows
      return make_error("the WebView2 environment was not created before the program was ended");
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // A success code that comes without an environment counts as a failure too.
  if (FAILED(outcome->error) || !outcome->environment) {
    return make_error("the WebView2 environment cannot be created: " +
                      win32_error_text(static_cast<DWORD>(outcome->error)));
  }
  made.environment_ = std::move(outcome->environment);
  return made;
}

}  // namespace pictavo::shell::win32
