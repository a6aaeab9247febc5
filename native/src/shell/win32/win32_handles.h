#pragma once
// Owners of the Win32 handles the tray and the single instance keep: each frees its handle once.
#include <windows.h>

#include <utility>

namespace pictavo::shell::win32 {

template <class Handle, class Free, Handle kEmpty = Handle{}>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, kEmpty)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, kEmpty);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const { return handle_; }
  bool valid() const { return handle_ != kEmpty; }
  Handle release() { return std::exchange(handle_, kEmpty); }
  void reset(Handle handle = kEmpty) {
    if (handle_ != kEmpty) Free{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = kEmpty;
};

struct FreeIcon {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct FreeBitmap {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
struct FreeMenu {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct FreeWindow {
  void operator()(HWND window) const { DestroyWindow(window); }
};
struct FreeKernelHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct FreeLocal {
  void operator()(HLOCAL memory) const { LocalFree(memory); }
};
struct FreeDc {
  void operator()(HDC dc) const { DeleteDC(dc); }
};

using UniqueIcon = UniqueHandle<HICON, FreeIcon>;
using UniqueBitmap = UniqueHandle<HBITMAP, FreeBitmap>;
using UniqueMenu = UniqueHandle<HMENU, FreeMenu>;
using UniqueWindow = UniqueHandle<HWND, FreeWindow>;
using UniqueKernelHandle = UniqueHandle<HANDLE, FreeKernelHandle>;
using UniqueLocal = UniqueHandle<HLOCAL, FreeLocal>;
using UniqueDc = UniqueHandle<HDC, FreeDc>;

// CreateFileW and CreateNamedPipeW answer INVALID_HANDLE_VALUE, not null, for a failure.
inline UniqueKernelHandle file_handle(HANDLE handle) {
  return UniqueKernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace pictavo::shell::win32
