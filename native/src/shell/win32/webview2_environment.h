#pragma once
// The WebView2 environment every window's controller comes from: the installed runtime,
// reached through WebView2Loader.dll beside the program, with its browser data in a folder of
// its own (never the cache folder, which is the pages' local-file scope).
#include <windows.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/windows/com_ptr.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_runtime.h"

namespace pictavo::shell::win32 {

inline constexpr const wchar_t* kLoaderName = L"WebView2Loader.dll";

class WebViewEnvironment {
 public:
  WebViewEnvironment() = default;
  // An environment made some other way, held as it is.
  explicit WebViewEnvironment(windows::ComPtr<webview2::Environment> environment)
      : environment_(std::move(environment)) {}
  WebViewEnvironment(const WebViewEnvironment&) = delete;
  WebViewEnvironment& operator=(const WebViewEnvironment&) = delete;
  WebViewEnvironment(WebViewEnvironment&& other) noexcept;
  WebViewEnvironment& operator=(WebViewEnvironment&& other) noexcept;
  ~WebViewEnvironment();

  // UI thread, before its loop runs: waits for the runtime, running the thread's messages
  // meanwhile. `version_keys` says where the installed runtime is looked up.
  static Result<WebViewEnvironment> create(const std::filesystem::path& loader_folder,
                                           const std::filesystem::path& user_data_folder,
                                           const std::vector<RuntimeVersionKey>& version_keys);

  webview2::Environment* get() const { return environment_.get(); }

 private:
  HMODULE loader_ = nullptr;
  windows::ComPtr<webview2::Environment> environment_;
};

}  // namespace pictavo::shell::win32
