#pragma once
// The view's settings: each value the host puts is logged.
#include <memory>

#include "com_object.h"
#include "event_args.h"
#include "session.h"

namespace pictavo::webview2_standin {

class ViewSettings final : public ComObject<api::Settings> {
 public:
  ViewSettings(std::shared_ptr<Session> session, int view) : session_(std::move(session)), view_(view) {}

  STANDIN_UNUSED(0)
  STANDIN_UNUSED(1)
  STANDIN_UNUSED(2)
  STANDIN_UNUSED(3)
  STANDIN_UNUSED(4)
  STANDIN_UNUSED(5)
  STANDIN_UNUSED(6)
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) override { return put("IsStatusBarEnabled", enabled); }
  STANDIN_UNUSED(8)
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) override { return put("AreDevToolsEnabled", enabled); }
  STANDIN_UNUSED(10)
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override {
    return put("AreDefaultContextMenusEnabled", enabled);
  }
  STANDIN_UNUSED(12)
  STANDIN_UNUSED(13)
  STANDIN_UNUSED(14)
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) override {
    return put("IsZoomControlEnabled", enabled);
  }

 private:
  HRESULT put(const char* name, BOOL value) {
    session_->log().write("setting", {{"view", view_}, {"name", name}, {"value", value != FALSE}});
    return S_OK;
  }

  std::shared_ptr<Session> session_;
  int view_;
};

}  // namespace pictavo::webview2_standin
