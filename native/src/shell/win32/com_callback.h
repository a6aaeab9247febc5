#pragma once
// A COM handler object whose Invoke runs a closure: what WebView2 takes for its completions
// and events. Reference-counted by COM; it frees itself with its last reference. Nothing the
// closure throws crosses into the caller's frames, which are the runtime's: it is written to
// standard error and the call answers E_UNEXPECTED.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

#include "base/windows/com_ptr.h"
#include "shell/win32/com_object.h"

namespace pictavo::shell::win32 {

template <class Interface, class... Args>
class ComCallback final : public ComObject<Interface> {
 public:
  using Body = std::function<HRESULT(Args...)>;

  static windows::ComPtr<Interface> make(Body body) {
    return windows::ComPtr<Interface>::adopt(new ComCallback(std::move(body)));
  }

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return body_ ? body_(args...) : S_OK;
    } catch (const std::exception& error) {
      report(error.what());
    } catch (...) {
      report("an unknown exception");
    }
    return E_UNEXPECTED;
  }

 private:
  explicit ComCallback(Body body) : body_(std::move(body)) {}
  bool answers(REFIID iid) const override { return IsEqualIID(iid, Interface::kIid); }
  static void report(const char* what) noexcept {
    std::fprintf(stderr, "Pictavo: a web view callback failed: %s\n", what);
    std::fflush(stderr);
  }
  Body body_;
};

}  // namespace pictavo::shell::win32
