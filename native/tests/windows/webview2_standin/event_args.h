#pragma once
// The objects the stand-in hands the host with its events: a request and its arguments, the
// response the host makes, a web message, a navigation and a new-window request. Each keeps
// what the host set on it for the stand-in to read once the handler has returned.
#include <string>

#include "base/windows/com_ptr.h"
#include "com_object.h"
#include "shell/win32/webview2_api.h"

namespace pictavo::webview2_standin {

namespace api = shell::win32::webview2;
using windows::ComPtr;

class Request final : public ComObject<api::WebResourceRequest> {
 public:
  explicit Request(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;

 private:
  std::wstring uri_;
};

// A response made by the environment; found again from the host's pointer through its own id.
class Response final : public ComObject<api::WebResourceResponse> {
 public:
  static constexpr GUID kIid{0x7d3c1a52, 0x4f0e, 0x4c61, {0x9a, 0x2b, 0x5e, 0x11, 0xc8, 0x0d, 0x6f, 0x93}};
  Response(IStream* content, int status, std::wstring reason, std::wstring headers)
      : content_(content), status_(status), reason_(std::move(reason)), headers_(std::move(headers)) {}

  // Null when `response` is no response of this stand-in.
  static ComPtr<Response> from(api::WebResourceResponse* response);

  IStream* content() const { return content_.get(); }
  int status() const { return status_; }
  const std::wstring& reason() const { return reason_; }
  const std::wstring& headers() const { return headers_; }

 private:
  void* find(REFIID iid) override;

  ComPtr<IStream> content_;
  int status_;
  std::wstring reason_;
  std::wstring headers_;
};

class ResourceRequestedArgs final : public ComObject<api::WebResourceRequestedEventArgs> {
 public:
  explicit ResourceRequestedArgs(const std::wstring& uri) : request_(ComPtr<Request>::adopt(new Request(uri))) {}
  HRESULT STDMETHODCALLTYPE get_Request(api::WebResourceRequest** request) override;
  STANDIN_UNUSED(1)
  HRESULT STDMETHODCALLTYPE put_Response(api::WebResourceResponse* response) override;

  api::WebResourceResponse* response() const { return response_.get(); }

 private:
  ComPtr<Request> request_;
  ComPtr<api::WebResourceResponse> response_;
};

class MessageArgs final : public ComObject<api::WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, std::wstring json) : source_(std::move(source)), json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* message) override;

 private:
  std::wstring source_;
  std::wstring json_;
};

// The end of a navigation; the host reads nothing of it.
class CompletedArgs final : public ComObject<api::NavigationCompletedEventArgs> {};

class NavigationArgs final : public ComObject<api::NavigationStartingEventArgs> {
 public:
  explicit NavigationArgs(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  STANDIN_UNUSED(1)
  STANDIN_UNUSED(2)
  STANDIN_UNUSED(3)
  STANDIN_UNUSED(4)
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;

  bool cancelled() const { return cancelled_; }

 private:
  std::wstring uri_;
  bool cancelled_ = false;
};

class NewWindowArgs final : public ComObject<api::NewWindowRequestedEventArgs> {
 public:
  STANDIN_UNUSED(0)
  STANDIN_UNUSED(1)
  STANDIN_UNUSED(2)
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;

  bool handled() const { return handled_; }

 private:
  bool handled_ = false;
};

}  // namespace pictavo::webview2_standin
