#include "event_args.h"

namespace pictavo::webview2_standin {
namespace {

HRESULT hand_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = co_task_copy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT Request::get_Uri(LPWSTR* uri) { return hand_out(uri_, uri); }

ComPtr<Response> Response::from(api::WebResourceResponse* response) {
  ComPtr<Response> own;
  if (response) response->QueryInterface(kIid, reinterpret_cast<void**>(own.put()));
  return own;
}

void* Response::find(REFIID iid) {
  if (IsEqualIID(iid, kIid)) return this;
  return ComObject::find(iid);
}

HRESULT ResourceRequestedArgs::get_Request(api::WebResourceRequest** request) {
  if (!request) return E_POINTER;
  request_->AddRef();
  *request = request_.get();
  return S_OK;
}

HRESULT ResourceRequestedArgs::put_Response(api::WebResourceResponse* response) {
  response_ = ComPtr<api::WebResourceResponse>(response);
  return S_OK;
}

HRESULT MessageArgs::get_Source(LPWSTR* source) { return hand_out(source_, source); }
HRESULT MessageArgs::get_WebMessageAsJson(LPWSTR* message) { return hand_out(json_, message); }

HRESULT NavigationArgs::get_Uri(LPWSTR* uri) { return hand_out(uri_, uri); }

HRESULT NavigationArgs::put_Cancel(BOOL cancel) {
  cancelled_ = cancel != FALSE;
  return S_OK;
}

HRESULT NewWindowArgs::put_Handled(BOOL handled) {
  handled_ = handled != FALSE;
  return S_OK;
}

}  // namespace pictavo::webview2_standin
