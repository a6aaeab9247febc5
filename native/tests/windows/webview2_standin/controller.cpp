#include "controller.h"

namespace pictavo::webview2_standin {

Controller::Controller(std::shared_ptr<Session> session, HWND parent) : session_(std::move(session)), parent_(parent) {
  view_ = ComPtr<View>::adopt(new View(session_, session_->next_view_number()));
}

void Controller::write(const std::string& event, nlohmann::json fields) {
  fields["view"] = number();
  session_->log().write(event, std::move(fields));
}

std::optional<HRESULT> Controller::refused(const char* method) {
  if (!session_->dispatcher().on_own_thread()) {
    write("wrong_thread", {{"method", method}});
    return RPC_E_WRONG_THREAD;
  }
  if (closed_) {
    write("after_close", {{"method", method}});
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  return std::nullopt;
}

void* Controller::find(REFIID iid) {
  if (IsEqualIID(iid, api::Controller::kIid)) return static_cast<api::Controller*>(this);
  return ComObject::find(iid);
}

void Controller::on_last_release() { write("controller_released", {{"closed", closed_}}); }

HRESULT Controller::put_IsVisible(BOOL visible) {
  if (auto error = refused("put_IsVisible")) return *error;
  write("visible", {{"value", visible != FALSE}});
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  if (auto error = refused("put_Bounds")) return *error;
  RECT client{};
  GetClientRect(parent_, &client);
  write("bounds", {{"rect", {bounds.left, bounds.top, bounds.right, bounds.bottom}},
                   {"parent_client", {client.right - client.left, client.bottom - client.top}}});
  return S_OK;
}

HRESULT Controller::MoveFocus(int reason) {
  if (auto error = refused("MoveFocus")) return *error;
  write("focus", {{"reason", reason}});
  return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  if (auto error = refused("NotifyParentWindowPositionChanged")) return *error;
  return S_OK;
}

HRESULT Controller::Close() {
  if (auto error = refused("Close")) return *error;
  closed_ = true;
  view_->close();
  write("close");
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(api::WebView** view) {
  if (auto error = refused("get_CoreWebView2")) return *error;
  if (!view) return E_POINTER;
  view_->AddRef();
  *view = view_.get();
  return S_OK;
}

HRESULT Controller::put_DefaultBackgroundColor(api::Colour colour) {
  if (auto error = refused("put_DefaultBackgroundColor")) return *error;
  write("background", {{"argb", {colour.alpha, colour.red, colour.green, colour.blue}}});
  return S_OK;
}

}  // namespace pictavo::webview2_standin
