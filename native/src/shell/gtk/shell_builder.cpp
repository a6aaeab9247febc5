#include "shell/shell_builder.h"

#include <sys/random.h>

#include <pthread.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <array>
#include <cstring>

namespace pictavo::shell {
namespace {

// 256 bits from the kernel's cryptographic source, as hex.
std::string draw_page_call_key() {
  std::array<std::uint8_t, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "Pictavo: no random source for the page-call key: %s\n", std::strerror(errno));
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (auto b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0x0f]);
  }
  return key;
}

}  // namespace

ShellBuilder shell_builder(std::vector<std::string> command_line) {
  ShellBuilder builder;
  builder.page_call_key = draw_page_call_key();
  builder.command_line = std::move(command_line);
  return builder;
}

Status run_on_own_thread(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (int rc = pthread_attr_init(&attributes); rc != 0)
    return make_error(std::string("a thread cannot be started: ") + std::strerror(rc));
  pthread_attr_setstacksize(&attributes, stack_bytes);
  struct Job {
    const std::function<void()>* work;
  } job{&work};
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        (*static_cast<Job*>(data)->work)();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) return make_error(std::string("a thread cannot be started: ") + std::strerror(rc));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace pictavo::shell
