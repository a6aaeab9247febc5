#pragma once
// Owners of the Win32 handles every Windows backend keeps: each frees its handle once, with the
// call its kind needs, when its owner goes.
#include <windows.h>

#include <utility>

#include "base/free_with.h"

namespace pictavo::windows {

// `Free` frees one handle; a handle equal to Handle{} is "none", and so is any handle for which
// Free::none says so (kernel calls answer failure with null or INVALID_HANDLE_VALUE).
template <class Handle, class Free>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, Handle{}));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const { return handle_; }
  bool valid() const {
    if constexpr (requires { Free::none(handle_); }) {
      return handle_ != Handle{} && !Free::none(handle_);
    } else {
      return handle_ != Handle{};
    }
  }
  Handle release() { return std::exchange(handle_, Handle{}); }
  // Frees now, so a failure to free is seen.
  bool close() { return valid() ? Free{}(std::exchange(handle_, Handle{})) : true; }
  void reset(Handle handle = Handle{}) {
    if (valid()) Free{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};

// Files, pipes, events, threads, processes, mutexes, tokens.
struct FreeKernelHandle {
  static bool none(HANDLE handle) { return handle == INVALID_HANDLE_VALUE; }
  bool operator()(HANDLE handle) const { return CloseHandle(handle) != 0; }
};
// The whole screen's device context (GetDC(nullptr)) goes back to the system.
inline void release_screen_dc(HDC dc) { ReleaseDC(nullptr, dc); }

using UniqueKernelHandle = UniqueHandle<HANDLE, FreeKernelHandle>;
using UniqueIcon = UniqueHandle<HICON, FreeWith<DestroyIcon>>;
using UniqueBitmap = UniqueHandle<HBITMAP, FreeWith<DeleteObject>>;
using UniqueMenu = UniqueHandle<HMENU, FreeWith<DestroyMenu>>;
using UniqueWindow = UniqueHandle<HWND, FreeWith<DestroyWindow>>;
using UniqueLocal = UniqueHandle<HLOCAL, FreeWith<LocalFree>>;
using UniqueDc = UniqueHandle<HDC, FreeWith<DeleteDC>>;  // one the program made (CreateCompatibleDC)
using UniqueScreenDc = UniqueHandle<HDC, FreeWith<release_screen_dc>>;
using UniqueRegistryKey = UniqueHandle<HKEY, FreeWith<RegCloseKey>>;

// CreateFileW and CreateNamedPipeW answer INVALID_HANDLE_VALUE, not null, for a failure; the
// owner then holds null, as after every other failed call.
inline UniqueKernelHandle file_handle(HANDLE handle) {
  return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace pictavo::windows
