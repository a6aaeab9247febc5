#include "shell/win32/pipe_io.h"

#include <algorithm>
#include <cstdint>

#include "base/windows/unique_handle.h"

namespace pictavo::shell::win32 {
using pictavo::windows::UniqueKernelHandle;

namespace {

// Ends one overlapped operation: its result, or a cancelled one once the system lets go of it.
bool finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL started, DWORD& transferred, PipeWait wait) {
  if (!started && GetLastError() != ERROR_IO_PENDING) return false;
  HANDLE events[2] = {overlapped.hEvent, wait.stop};
  const DWORD count = wait.stop ? 2 : 1;
  if (WaitForMultipleObjects(count, events, FALSE, wait.timeout_ms) != WAIT_OBJECT_0) {
    CancelIoEx(pipe, &overlapped);
    GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
    return false;
  }
  return GetOverlappedResult(pipe, &overlapped, &transferred, FALSE) != FALSE;
}

template <class Start>
bool overlapped_call(HANDLE pipe, DWORD& transferred, PipeWait wait, Start start) {
  UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return false;
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  transferred = 0;
  return finish(pipe, overlapped, start(overlapped), transferred, wait);
}

}  // namespace

bool write_all(HANDLE pipe, const std::string& data, PipeWait wait) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - sent, 1 << 16));
    if (!overlapped_call(pipe, done, wait,
                         [&](OVERLAPPED& o) { return WriteFile(pipe, data.data() + sent, chunk, nullptr, &o); })) {
      return false;
    }
    if (done == 0) return false;
    sent += done;
  }
  return true;
}

bool read_exact(HANDLE pipe, std::size_t size, std::string& data, PipeWait wait) {
  data.assign(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1 << 16));
    if (!overlapped_call(pipe, done, wait,
                         [&](OVERLAPPED& o) { return ReadFile(pipe, data.data() + got, chunk, nullptr, &o); })) {
      return false;
    }
    if (done == 0) return false;
    got += done;
  }
  return true;
}

ClientWait wait_for_client(HANDLE pipe, PipeWait wait) {
  UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return ClientWait::failed;
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  if (ConnectNamedPipe(pipe, &overlapped)) return ClientWait::connected;
  DWORD ignored = 0;
  if (finish(pipe, overlapped, FALSE, ignored, wait)) return ClientWait::connected;
  const DWORD error = GetLastError();
  if (wait.stop && WaitForSingleObject(wait.stop, 0) == WAIT_OBJECT_0) return ClientWait::stopped;
  switch (error) {
    // A client that came between the pipe's creation or disconnection and this call.
    case ERROR_PIPE_CONNECTED: return ClientWait::connected;
    // A client that has closed its end already.
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED: return ClientWait::left;
    case ERROR_OPERATION_ABORTED: return ClientWait::stopped;  // the time ran out
    default: SetLastError(error); return ClientWait::failed;
  }
}

bool write_frame(HANDLE pipe, const std::string& payload, PipeWait wait) {
  std::string frame(4, '\0');
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xff);
  frame += payload;
  return write_all(pipe, frame, wait);
}

bool read_frame(HANDLE pipe, std::size_t limit, std::string& payload, PipeWait wait) {
  std::string header;
  if (!read_exact(pipe, 4, header, wait)) return false;
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i) {
    size |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[static_cast<std::size_t>(i)])) << (8 * i);
  }
  if (size > limit) return false;
  return read_exact(pipe, size, payload, wait);
}

}  // namespace pictavo::shell::win32
