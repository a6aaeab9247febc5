#pragma once
// A view's controller (second version, for the background colour): logs what the host asks of
// it, and on Close ends its view.
#include <memory>

#include "com_object.h"
#include "session.h"
#include "view.h"

namespace pictavo::webview2_standin {

class Controller final : public ComObject<api::Controller2> {
 public:
  Controller(std::shared_ptr<Session> session, HWND parent);

  STANDIN_UNUSED(0)
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  STANDIN_UNUSED(2)
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  STANDIN_UNUSED(4)
  STANDIN_UNUSED(5)
  STANDIN_UNUSED(6)
  STANDIN_UNUSED(7)
  STANDIN_UNUSED(8)
  HRESULT STDMETHODCALLTYPE MoveFocus(int reason) override;
  STANDIN_UNUSED(10)
  STANDIN_UNUSED(11)
  STANDIN_UNUSED(12)
  STANDIN_UNUSED(13)
  STANDIN_UNUSED(14)
  STANDIN_UNUSED(15)
  STANDIN_UNUSED(16)
  STANDIN_UNUSED(17)
  STANDIN_UNUSED(18)
  STANDIN_UNUSED(19)
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(api::WebView** view) override;
  STANDIN_UNUSED(23)
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(api::Colour colour) override;

  int number() const { return view_->number(); }

 private:
  void* find(REFIID iid) override;
  void on_last_release() override;
  std::optional<HRESULT> refused(const char* method);
  void write(const std::string& event, nlohmann::json fields = nlohmann::json::object());

  std::shared_ptr<Session> session_;
  HWND parent_;
  ComPtr<View> view_;
  bool closed_ = false;
};

}  // namespace pictavo::webview2_standin
