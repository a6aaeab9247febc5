#pragma once
// Reads and writes on a pipe opened for overlapped use, each bounded by a timeout and by an
// optional stop event, so that a peer that says nothing never holds the caller.
#include <windows.h>

#include <cstddef>
#include <string>

namespace pictavo::shell::win32 {

struct PipeWait {
  DWORD timeout_ms = INFINITE;
  HANDLE stop = nullptr;  // set: give up at once
};

bool write_all(HANDLE pipe, const std::string& data, PipeWait wait);
// Exactly `size` bytes, or false.
bool read_exact(HANDLE pipe, std::size_t size, std::string& data, PipeWait wait);
enum class ClientWait {
  connected,
  left,     // a client came and went before it was served: disconnect and wait again
  stopped,  // the stop event was set, or the timeout passed
  failed,   // the system refused the wait; the error is the thread's last error
};
// Waits for a client on a server end.
ClientWait wait_for_client(HANDLE pipe, PipeWait wait);

// A frame: the payload's length as four bytes, least significant first, then the payload.
bool write_frame(HANDLE pipe, const std::string& payload, PipeWait wait);
bool read_frame(HANDLE pipe, std::size_t limit, std::string& payload, PipeWait wait);

}  // namespace pictavo::shell::win32
