#pragma once
// The environment: controllers for the host's windows, completed on the calling thread from its
// message loop, and the responses the host answers requests with.
#include <memory>

#include "com_object.h"
#include "event_args.h"
#include "session.h"

namespace pictavo::webview2_standin {

class Environment final : public ComObject<api::Environment> {
 public:
  explicit Environment(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent,
                                                         api::ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      api::WebResourceResponse** response) override;

 private:
  std::shared_ptr<Session> session_;
};

}  // namespace pictavo::webview2_standin
