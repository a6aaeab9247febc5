#pragma once
// A WebView2 runtime of our own for the host's tests: an environment whose controllers and
// views record what the host asks of them, in order, and let the test answer the asynchronous
// parts (controller creation, added scripts) and raise the view's events itself.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/windows/com_ptr.h"
#include "base/windows/wide_text.h"
#include "shell/win32/com_object.h"
#include "shell/win32/webview2_api.h"

namespace pictavo::shell::win32::testing {
using pictavo::windows::ComPtr;

#define PICTAVO_FAKE_SLOT(n) \
  HRESULT STDMETHODCALLTYPE unused_##n() override { return E_NOTIMPL; }

template <class Interface>
class FakeObject : public ComObject<Interface> {
 protected:
  bool answers(REFIID iid) const override { return IsEqualIID(iid, Interface::kIid) || also_answers(iid); }
  virtual bool also_answers(REFIID) const { return false; }
};

// What every fake of one environment appends to, and the results the test wants from them.
struct FakeLog {
  std::vector<std::string> calls;
  std::map<std::string, HRESULT> failing;  // a call's name -> the HRESULT it answers with
  std::vector<ComPtr<webview2::AddScriptCompletedHandler>> script_answers;  // not answered yet
  ComPtr<webview2::ProcessFailedHandler> process_failed;
  ComPtr<webview2::NavigationCompletedHandler> navigation_completed;
  ComPtr<webview2::WebResourceRequestedHandler> resource_requested;

  HRESULT call(const std::string& name, const std::string& detail = {}) {
    calls.push_back(detail.empty() ? name : name + " " + detail);
    auto it = failing.find(name);
    return it == failing.end() ? S_OK : it->second;
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Answers every added script that is still waiting.
  void answer_scripts(HRESULT result = S_OK) {
    auto waiting = std::move(script_answers);
    script_answers.clear();
    for (auto& handler : waiting) handler->Invoke(result, L"id");
  }
};

class FakeView final : public FakeObject<webview2::WebView> {
 public:
  explicit FakeView(std::shared_ptr<FakeLog> log) : log_(std::move(log)) {}

  HRESULT STDMETHODCALLTYPE get_Settings(webview2::Settings** settings) override {
    *settings = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    return log_->call("Navigate", windows::utf8_from_wide(uri));
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(webview2::NavigationStartingHandler*,
                                                   EventRegistrationToken*) override {
    return log_->call("add_NavigationStarting");
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(webview2::NavigationCompletedHandler* handler,
                                                    EventRegistrationToken*) override {
    log_->navigation_completed = ComPtr<webview2::NavigationCompletedHandler>(handler);
    return log_->call("add_NavigationCompleted");
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(webview2::ProcessFailedHandler* handler,
                                              EventRegistrationToken*) override {
    log_->process_failed = ComPtr<webview2::ProcessFailedHandler>(handler);
    return log_->call("add_ProcessFailed");
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script,
                                                                webview2::AddScriptCompletedHandler* handler) override {
    HRESULT result = log_->call("AddScriptToExecuteOnDocumentCreated", windows::utf8_from_wide(script));
    if (SUCCEEDED(result)) log_->script_answers.emplace_back(handler);
    return result;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, webview2::ExecuteScriptCompletedHandler*) override {
    return log_->call("ExecuteScript", windows::utf8_from_wide(script));
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return log_->call("Reload"); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    return log_->call("PostWebMessageAsJson", windows::utf8_from_wide(json));
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(webview2::WebMessageReceivedHandler*,
                                                   EventRegistrationToken*) override {
    return log_->call("add_WebMessageReceived");
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(webview2::NewWindowRequestedHandler*,
                                                   EventRegistrationToken*) override {
    return log_->call("add_NewWindowRequested");
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(webview2::WebResourceRequestedHandler* handler,
                                                     EventRegistrationToken*) override {
    log_->resource_requested = ComPtr<webview2::WebResourceRequestedHandler>(handler);
    return log_->call("add_WebResourceRequested");
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int) override {
    return log_->call("AddWebResourceRequestedFilter", windows::utf8_from_wide(uri));
  }

  PICTAVO_FAKE_SLOT(1)
  PICTAVO_FAKE_SLOT(3)
  PICTAVO_FAKE_SLOT(5)
  PICTAVO_FAKE_SLOT(6)
  PICTAVO_FAKE_SLOT(7)
  PICTAVO_FAKE_SLOT(8)
  PICTAVO_FAKE_SLOT(9)
  PICTAVO_FAKE_SLOT(10)
  PICTAVO_FAKE_SLOT(11)
  PICTAVO_FAKE_SLOT(13)
  PICTAVO_FAKE_SLOT(14)
  PICTAVO_FAKE_SLOT(15)
  PICTAVO_FAKE_SLOT(16)
  PICTAVO_FAKE_SLOT(17)
  PICTAVO_FAKE_SLOT(18)
  PICTAVO_FAKE_SLOT(19)
  PICTAVO_FAKE_SLOT(20)
  PICTAVO_FAKE_SLOT(21)
  PICTAVO_FAKE_SLOT(23)
  PICTAVO_FAKE_SLOT(25)
  PICTAVO_FAKE_SLOT(27)
  PICTAVO_FAKE_SLOT(30)
  PICTAVO_FAKE_SLOT(32)
  PICTAVO_FAKE_SLOT(33)
  PICTAVO_FAKE_SLOT(34)
  PICTAVO_FAKE_SLOT(35)
  PICTAVO_FAKE_SLOT(36)
  PICTAVO_FAKE_SLOT(37)
  PICTAVO_FAKE_SLOT(38)
  PICTAVO_FAKE_SLOT(39)
  PICTAVO_FAKE_SLOT(40)
  PICTAVO_FAKE_SLOT(42)
  PICTAVO_FAKE_SLOT(43)
  PICTAVO_FAKE_SLOT(44)
  PICTAVO_FAKE_SLOT(45)
  PICTAVO_FAKE_SLOT(46)
  PICTAVO_FAKE_SLOT(47)
  PICTAVO_FAKE_SLOT(48)
  PICTAVO_FAKE_SLOT(49)
  PICTAVO_FAKE_SLOT(50)
  PICTAVO_FAKE_SLOT(51)
  PICTAVO_FAKE_SLOT(53)

 private:
  std::shared_ptr<FakeLog> log_;
};

class FakeController final : public FakeObject<webview2::Controller2> {
 public:
  explicit FakeController(std::shared_ptr<FakeLog> log)
      : log_(log), view_(ComPtr<webview2::WebView>::adopt(new FakeView(std::move(log)))) {}

  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    return log_->call("put_IsVisible", visible ? "1" : "0");
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    return log_->call("put_Bounds", std::to_string(bounds.right - bounds.left) + "x" +
                                        std::to_string(bounds.bottom - bounds.top) + " at " +
                                        std::to_string(bounds.left) + "," + std::to_string(bounds.top));
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(int) override { return log_->call("MoveFocus"); }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override { return log_->call("Close"); }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(webview2::WebView** view) override {
    view_->AddRef();
    *view = view_.get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(webview2::Colour colour) override {
    return log_->call("put_DefaultBackgroundColor", std::to_string(colour.alpha));
  }

  PICTAVO_FAKE_SLOT(0)
  PICTAVO_FAKE_SLOT(2)
  PICTAVO_FAKE_SLOT(4)
  PICTAVO_FAKE_SLOT(5)
  PICTAVO_FAKE_SLOT(6)
  PICTAVO_FAKE_SLOT(7)
  PICTAVO_FAKE_SLOT(8)
  PICTAVO_FAKE_SLOT(10)
  PICTAVO_FAKE_SLOT(11)
  PICTAVO_FAKE_SLOT(12)
  PICTAVO_FAKE_SLOT(13)
  PICTAVO_FAKE_SLOT(14)
  PICTAVO_FAKE_SLOT(15)
  PICTAVO_FAKE_SLOT(16)
  PICTAVO_FAKE_SLOT(17)
  PICTAVO_FAKE_SLOT(18)
  PICTAVO_FAKE_SLOT(19)
  PICTAVO_FAKE_SLOT(23)

 protected:
  bool also_answers(REFIID iid) const override { return IsEqualIID(iid, webview2::Controller::kIid); }

 private:
  std::shared_ptr<FakeLog> log_;
  ComPtr<webview2::WebView> view_;
};

// Controllers are made when the test says so, in the order they were asked for.
class FakeEnvironment final : public FakeObject<webview2::Environment> {
 public:
  explicit FakeEnvironment(std::shared_ptr<FakeLog> log) : log_(std::move(log)) {}

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND, webview2::ControllerCompletedHandler* handler) override {
    HRESULT result = log_->call("CreateCoreWebView2Controller");
    if (SUCCEEDED(result)) waiting_.emplace_back(handler);
    return result;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                                      webview2::WebResourceResponse**) override {
    return log_->call("CreateWebResourceResponse");
  }

  // Hands every waiting request its controller (or `error`).
  void make_controllers(HRESULT error = S_OK) {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& handler : waiting) {
      if (FAILED(error)) {
        handler->Invoke(error, nullptr);
        continue;
      }
      auto controller = ComPtr<webview2::Controller>::adopt(new FakeController(log_));
      handler->Invoke(S_OK, controller.get());
    }
  }

 private:
  std::shared_ptr<FakeLog> log_;
  std::vector<ComPtr<webview2::ControllerCompletedHandler>> waiting_;
};

class FakeProcessFailure final : public FakeObject<webview2::ProcessFailedEventArgs> {
 public:
  explicit FakeProcessFailure(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* kind) override {
    *kind = kind_;
    return S_OK;
  }

 private:
  int kind_;
};

#undef PICTAVO_FAKE_SLOT

}  // namespace pictavo::shell::win32::testing
