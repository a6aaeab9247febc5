#include "shell/shell_builder.h"

#include <windows.h>

#include <bcrypt.h>
#include <process.h>

#include <cstdio>
#include <cstdlib>

#include "shell/common/keyed_builder.h"
#include "shell/win32/win32_error.h"

namespace pictavo::shell {
namespace {

// From the system's cryptographic source.
common::PageCallKeyBytes draw_page_call_key() {
  common::PageCallKeyBytes bytes{};
  NTSTATUS status =
      BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) {
    std::fprintf(stderr, "Pictavo: no random source for the page-call key (status 0x%08lx)\n",
                 static_cast<unsigned long>(status));
    std::abort();
  }
  return bytes;
}

}  // namespace

ShellBuilder shell_builder(std::vector<std::string> command_line) {
  return common::keyed_shell_builder(draw_page_call_key(), std::move(command_line));
}

Status run_on_own_thread(std::size_t stack_bytes, const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* work;
  } job{&work};
  auto* thread = reinterpret_cast<HANDLE>(_beginthreadex(
      nullptr, static_cast<unsigned>(stack_bytes),
      [](void* data) -> unsigned {
        (*static_cast<Job*>(data)->work)();
        return 0;
      },
      &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread) return make_error("a thread cannot be started: " + win32::last_error_text());
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace pictavo::shell
