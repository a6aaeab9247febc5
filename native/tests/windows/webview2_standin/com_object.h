#pragma once
// The reference counting and interface lookup every object of the stand-in shares. A class
// names the interfaces it answers in `find`; the object frees itself with its last reference.
#include <objbase.h>
#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <string_view>

namespace pictavo::webview2_standin {

// The slots of methods the host never calls, which a real runtime would answer.
#define STANDIN_UNUSED(n) \
  HRESULT STDMETHODCALLTYPE unused_##n() override { return E_NOTIMPL; }

template <class Interface>
class ComObject : public Interface {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = find(iid);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) {
      on_last_release();
      delete this;
    }
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  virtual void* find(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Interface::kIid)) return static_cast<Interface*>(this);
    return nullptr;
  }
  virtual void on_last_release() {}

 private:
  std::atomic<ULONG> references_{1};
};

// A copy the caller frees with CoTaskMemFree, as WebView2 hands out its strings.
LPWSTR co_task_copy(std::wstring_view text);

}  // namespace pictavo::webview2_standin
