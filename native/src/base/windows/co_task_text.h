#pragma once
// A string the callee allocated with CoTaskMemAlloc (the shell's and WebView2's out parameters),
// freed once.
#include <objbase.h>

#include <string_view>

namespace pictavo::windows {

class CoTaskText {
 public:
  CoTaskText() = default;
  CoTaskText(const CoTaskText&) = delete;
  CoTaskText& operator=(const CoTaskText&) = delete;
  ~CoTaskText() { CoTaskMemFree(text_); }

  // For out parameters: frees what is held first. A call that fails may still have filled it.
  LPWSTR* put() {
    CoTaskMemFree(text_);
    text_ = nullptr;
    return &text_;
  }
  const wchar_t* get() const { return text_; }
  std::wstring_view view() const { return text_ ? std::wstring_view(text_) : std::wstring_view(); }

 private:
  LPWSTR text_ = nullptr;
};

}  // namespace pictavo::windows
