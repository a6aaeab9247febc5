#include "shell/shell_builder.h"

#include <sys/random.h>

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/common/keyed_builder.h"

namespace pictavo::shell {
namespace {

// From the kernel's cryptographic source.
common::PageCallKeyBytes draw_page_call_key() {
  common::PageCallKeyBytes bytes{};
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
  return bytes;
}

}  // namespace

ShellBuilder shell_builder(std::vector<std::string> command_line) {
  return common::keyed_shell_builder(draw_page_call_key(), std::move(command_line));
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
