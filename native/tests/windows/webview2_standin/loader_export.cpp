// The one export of WebView2Loader.dll the host calls. The run's scenario and log are named by
// PICTAVO_WEBVIEW2_STANDIN_SCENARIO and PICTAVO_WEBVIEW2_STANDIN_LOG.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "base/windows/wide_text.h"
#include "environment.h"

namespace pictavo::webview2_standin {
namespace {

std::wstring variable(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  size = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(size);
  return value;
}

std::optional<std::string> file_text(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string text_of(PCWSTR text) { return text ? windows::utf8_from_wide(text) : std::string(); }

}  // namespace
}  // namespace pictavo::webview2_standin

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder, IUnknown* options,
                                             pictavo::shell::win32::webview2::EnvironmentCompletedHandler* handler) {
  using namespace pictavo::webview2_standin;
  if (!handler) return E_POINTER;
  auto dispatcher = Dispatcher::create();
  if (!dispatcher) return HRESULT_FROM_WIN32(GetLastError());
  const std::wstring scenario_path = variable(L"PICTAVO_WEBVIEW2_STANDIN_SCENARIO");
  auto scenario_text = file_text(scenario_path);
  auto session = std::make_shared<Session>(variable(L"PICTAVO_WEBVIEW2_STANDIN_LOG"),
                                           read_scenario(scenario_text.value_or("")), std::move(dispatcher));
  session->log().write("environment", {{"browser_folder", text_of(browser_folder)},
                                       {"user_data_folder", text_of(user_data_folder)},
                                       {"options", options != nullptr},
                                       {"scenario_read", scenario_text.has_value()}});
  auto environment = ComPtr<Environment>::adopt(new Environment(session));
  ComPtr<pictavo::shell::win32::webview2::EnvironmentCompletedHandler> done(handler);
  session->dispatcher().post([done, environment] { done->Invoke(S_OK, environment.get()); });
  return S_OK;
}
