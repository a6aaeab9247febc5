#include "environment.h"

#include "base/windows/wide_text.h"
#include "controller.h"

namespace pictavo::webview2_standin {

HRESULT Environment::CreateCoreWebView2Controller(HWND parent, api::ControllerCompletedHandler* handler) {
  if (!session_->dispatcher().on_own_thread()) {
    session_->log().write("wrong_thread", {{"method", "CreateCoreWebView2Controller"}});
    return RPC_E_WRONG_THREAD;
  }
  if (!handler) return E_POINTER;
  if (!IsWindow(parent)) return E_INVALIDARG;
  auto controller = ComPtr<Controller>::adopt(new Controller(session_, parent));
  wchar_t title[256] = L"";
  GetWindowTextW(parent, title, 256);
  session_->log().write("controller",
                        {{"view", controller->number()}, {"window_title", windows::utf8_from_wide(title)}});
  ComPtr<api::ControllerCompletedHandler> done(handler);
  session_->dispatcher().post([done, controller] { done->Invoke(S_OK, controller.get()); });
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                               api::WebResourceResponse** response) {
  if (!response) return E_POINTER;
  *response = new Response(content, status, reason ? reason : L"", headers ? headers : L"");
  return S_OK;
}

}  // namespace pictavo::webview2_standin
