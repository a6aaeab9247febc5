#include "shell/win32/local_file_stream.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "shell/win32/com_object.h"

namespace pictavo::shell::win32 {
using pictavo::windows::ComPtr;
using pictavo::windows::UniqueKernelHandle;

namespace {

class FileStream final : public ComObject<IStream> {
 public:
  FileStream(UniqueKernelHandle file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream);
  }

  // Reads at the stream's own position, never the handle's, so that readers on two threads
  // cannot move each other's place between a seek and a read.
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG wanted, ULONG* got) override {
    if (got) *got = 0;
    if (!into && wanted != 0) return STG_E_INVALIDPOINTER;
    std::lock_guard lock(mutex_);
    ULONG filled = 0;
    while (filled < wanted && position_ < size_) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(position_);
      at.OffsetHigh = static_cast<DWORD>(position_ >> 32);
      DWORD piece = 0;
      if (!ReadFile(file_.get(), static_cast<BYTE*>(into) + filled, wanted - filled, &piece, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        if (got) *got = filled;
        return STG_E_READFAULT;
      }
      if (piece == 0) break;  // the file was cut short meanwhile
      filled += piece;
      position_ += piece;
    }
    if (got) *got = filled;
    return filled < wanted ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
    if (written) *written = 0;
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
    std::lock_guard lock(mutex_);
    std::int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<std::int64_t>(size_); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    const std::int64_t target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::uint64_t>(target);
    if (now) now->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (!to) return STG_E_INVALIDPOINTER;
    std::uint64_t moved_in = 0, moved_out = 0;
    BYTE piece[64 * 1024];
    HRESULT result = S_OK;
    while (moved_in < count.QuadPart) {
      const auto wanted = static_cast<ULONG>(std::min<std::uint64_t>(sizeof piece, count.QuadPart - moved_in));
      ULONG got = 0;
      result = Read(piece, wanted, &got);
      if (FAILED(result) || got == 0) break;
      moved_in += got;
      ULONG put = 0;
      result = to->Write(piece, got, &put);
      moved_out += put;
      if (FAILED(result)) break;
    }
    if (read) read->QuadPart = moved_in;
    if (written) written->QuadPart = moved_out;
    return FAILED(result) ? result : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size_;
    stat->grfMode = STGM_READ;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  UniqueKernelHandle file_;
  const std::uint64_t size_;
  std::mutex mutex_;
  std::uint64_t position_ = 0;
};

}  // namespace

ComPtr<IStream> stream_over_file(UniqueKernelHandle file) {
  LARGE_INTEGER size{};
  if (!file.valid() || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return {};
  return ComPtr<IStream>::adopt(new FileStream(std::move(file), static_cast<std::uint64_t>(size.QuadPart)));
}

}  // namespace pictavo::shell::win32
