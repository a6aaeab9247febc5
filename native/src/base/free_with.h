#pragma once
// The deleter of an owner whose handle one library call frees (g_free, XCloseDisplay,
// DestroyIcon): FreeWith<the call>, one type per call, so the owners that share it cost nothing.

namespace pictavo {

template <auto Free>
struct FreeWith {
  template <class Handle>
  auto operator()(Handle handle) const {
    return Free(handle);
  }
};

}  // namespace pictavo
