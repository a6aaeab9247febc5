#include "shell/win32/single_instance.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/windows/unique_handle.h"
#include "shell/win32/pipe_io.h"
#include "shell/win32/user_identity.h"
#include "shell/win32/win32_error.h"

namespace pictavo::shell::win32 {
using pictavo::windows::file_handle;
using pictavo::windows::UniqueKernelHandle;

namespace {

constexpr std::size_t kMaxMessage = 1 << 16;
constexpr std::string_view kAnswer = "ok";
constexpr DWORD kPeerTimeoutMs = 5000;
constexpr DWORD kRetryPauseMs = 250;
// The running copy may hold the mutex a moment before its pipe exists; a loaded machine is slow.
constexpr auto kHandOverPatience = std::chrono::seconds(10);

// Object names allow no backslash after the namespace; an identifier keeps only safe characters.
std::wstring name_part(const std::string& identifier) {
  std::wstring part;
  for (char c : identifier) {
    const bool safe =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    part.push_back(safe ? static_cast<wchar_t>(c) : L'_');
  }
  return part;
}

class PipeGuard final : public InstanceGuard {
 public:
  PipeGuard(UniqueKernelHandle mutex, UniqueKernelHandle pipe, UniqueKernelHandle stop)
      : mutex_(std::move(mutex)), pipe_(std::move(pipe)), stop_(std::move(stop)) {}

  ~PipeGuard() override {
    SetEvent(stop_.get());
    if (listener_.joinable()) listener_.join();
    ReleaseMutex(mutex_.get());  // only the claiming thread can; the system frees it at exit anyway
  }

  PipeGuard(const PipeGuard&) = delete;
  PipeGuard& operator=(const PipeGuard&) = delete;

  void listen(std::function<void(SecondStart)> on_start) override {
    if (listener_.joinable()) return;
    listener_ = std::thread([this, on_start = std::move(on_start)] { serve(on_start); });
  }

 private:
  void serve(const std::function<void(SecondStart)>& on_start) {
    const HANDLE pipe = pipe_.get();
    bool reported = false;
    for (;;) {
      switch (wait_for_client(pipe, {INFINITE, stop_.get()})) {
        case ClientWait::stopped: return;
        case ClientWait::connected:
          answer(pipe, on_start);
          reported = false;
          break;
        case ClientWait::left: break;
        case ClientWait::failed:
          // Every later start depends on this loop: say so once, pause and wait again.
          if (!reported) std::fprintf(stderr, "Pictavo: the instance pipe failed: %s\n", last_error_text().c_str());
          reported = true;
          if (WaitForSingleObject(stop_.get(), kRetryPauseMs) == WAIT_OBJECT_0) return;
          break;
      }
      DisconnectNamedPipe(pipe);
    }
  }

  void answer(HANDLE pipe, const std::function<void(SecondStart)>& on_start) {
    const PipeWait wait{kPeerTimeoutMs, stop_.get()};
    ULONG client = 0;
    if (!GetNamedPipeClientProcessId(pipe, &client) || !runs_as_this_user(client)) return;
    std::string message;
    if (!read_frame(pipe, kMaxMessage, message, wait)) return;
    auto start = common::decode_second_start(message);
    if (!start) return;
    on_start(std::move(*start));
    if (!write_all(pipe, std::string(kAnswer), wait)) return;
    // Disconnecting drops what the client has not read yet: wait until it closes its end.
    std::string rest;
    read_exact(pipe, 1, rest, wait);
  }

  UniqueKernelHandle mutex_;
  UniqueKernelHandle pipe_;
  UniqueKernelHandle stop_;
  std::thread listener_;
};

Result<GuardOutcome> hand_over(const std::wstring& pipe_name, const SecondStart& this_start) {
  const auto give_up = std::chrono::steady_clock::now() + kHandOverPatience;
  const std::string message = common::encode_second_start(this_start);
  while (std::chrono::steady_clock::now() < give_up) {
    // Identification only: the running copy may learn who we are, never act as us.
    auto pipe =
        file_handle(CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe.valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_PIPE_BUSY) {
        WaitNamedPipeW(pipe_name.c_str(), 1000);
      } else if (error == ERROR_FILE_NOT_FOUND) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      } else {
        return make_error("the running copy of Pictavo cannot be reached: " + win32_error_text(error));
      }
      continue;
    }
    ULONG server = 0;
    if (!GetNamedPipeServerProcessId(pipe.get(), &server) || !runs_as_this_user(server)) break;
    // The running copy brings its window to the front; Windows lets it only when the copy the
    // user just started, which may take the foreground, hands that right on first.
    AllowSetForegroundWindow(server);
    const PipeWait wait{kPeerTimeoutMs, nullptr};
    std::string answer;
    if (write_frame(pipe.get(), message, wait) && read_exact(pipe.get(), kAnswer.size(), answer, wait) &&
        answer == kAnswer) {
      return GuardOutcome{nullptr, true};
    }
    break;
  }
  return make_error("the running copy of Pictavo does not answer");
}

}  // namespace

Result<std::wstring> instance_pipe_name(const std::string& identifier) {
  auto sid = this_user_sid();
  if (!sid) return std::move(sid).take_error();
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + name_part(identifier) + L"-" + std::to_wstring(session) + L"-" + *sid;
}

Result<GuardOutcome> claim_single_instance(const std::string& identifier, const SecondStart& this_start) {
  auto sid = this_user_sid();
  if (!sid) return std::move(sid).take_error();
  auto security = this_user_only_security();
  if (!security) return std::move(security).take_error();
  auto named = instance_pipe_name(identifier);
  if (!named) return std::move(named).take_error();
  const std::wstring& pipe_name = *named;
  const std::wstring key = name_part(identifier) + L"-" + *sid;

  UniqueKernelHandle mutex(CreateMutexW(&security->attributes, FALSE, (L"Local\\" + key).c_str()));
  if (!mutex.valid()) return make_error("the instance lock cannot be opened: " + last_error_text());
  // A copy that died without releasing the mutex leaves it abandoned: ours all the same.
  const DWORD taken = WaitForSingleObject(mutex.get(), 0);
  if (taken == WAIT_TIMEOUT) return hand_over(pipe_name, this_start);
  if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) {
    return make_error("the instance lock cannot be taken: " + last_error_text());
  }

  // The first instance: a pipe of that name made by anyone else is refused here.
  auto pipe = file_handle(CreateNamedPipeW(pipe_name.c_str(),
                                           PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                           1, 4096, 4096, 0, &security->attributes));
  if (!pipe.valid()) {
    const std::string reason = last_error_text();
    ReleaseMutex(mutex.get());
    return make_error("the instance pipe cannot be created: " + reason);
  }
  UniqueKernelHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!stop.valid()) {
    const std::string reason = last_error_text();
    ReleaseMutex(mutex.get());
    return make_error("the instance pipe cannot be created: " + reason);
  }
  return GuardOutcome{std::make_unique<PipeGuard>(std::move(mutex), std::move(pipe), std::move(stop)), false};
}

}  // namespace pictavo::shell::win32
