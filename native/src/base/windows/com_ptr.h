#pragma once
// One reference to a COM object, released when the holder goes.
#include <unknwn.h>

#include <utility>

namespace pictavo::windows {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a new reference of its own.
  explicit ComPtr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Adopts a reference the caller already owns (an out parameter's).
  static ComPtr adopt(T* object) {
    ComPtr held;
    held.object_ = object;
    return held;
  }

  void reset() {
    if (object_) std::exchange(object_, nullptr)->Release();
  }
  // For out parameters: releases what is held first.
  T** put() {
    reset();
    return &object_;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // The same object through another of its interfaces, or an empty pointer.
  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> other;
    if (object_) object_->QueryInterface(U::kIid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace pictavo::windows
