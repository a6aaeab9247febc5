#pragma once
// A COM handler object whose Invoke runs a closure: what WebView2 takes for its completions
// and events. Reference-counted by COM; it frees itself with its last reference.
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

#include "shell/win32/com_ptr.h"

namespace pictavo::shell::win32 {

template <class Interface, class... Args>
class ComCallback final : public Interface {
 public:
  using Body = std::function<HRESULT(Args...)>;

  static ComPtr<Interface> make(Body body) { return ComPtr<Interface>::adopt(new ComCallback(std::move(body))); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Interface::kIid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_ ? body_(args...) : S_OK; }

 private:
  explicit ComCallback(Body body) : body_(std::move(body)) {}
  ~ComCallback() = default;

  std::atomic<ULONG> references_{1};
  Body body_;
};

}  // namespace pictavo::shell::win32
