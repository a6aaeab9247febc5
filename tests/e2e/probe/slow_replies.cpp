// Loaded into the program with LD_PRELOAD by the tray tests: GLib's session-bus thread ("gdbus")
// holds back every method return it sends for a moment, as on a loaded machine, so that what
// the program does right after it answers shows. Its child processes do not inherit it.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr unsigned char kMethodReturn = 2;  // the second byte of a D-Bus message header

bool on_bus_thread() {
  char name[17] = {};
  prctl(PR_GET_NAME, name);
  return std::strcmp(name, "gdbus") == 0;
}

void hold_back(const void* data, std::size_t size) {
  if (size < 2 || static_cast<const unsigned char*>(data)[1] != kMethodReturn || !on_bus_thread()) return;
  timespec pause{1, 500'000'000};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

template <class Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void forget_preload() { unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" ssize_t sendmsg(int fd, const msghdr* message, int flags) {
  static auto next = real<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
  if (message && message->msg_iovlen > 0) hold_back(message->msg_iov[0].iov_base, message->msg_iov[0].iov_len);
  return next(fd, message, flags);
}

extern "C" ssize_t send(int fd, const void* buf, std::size_t n, int flags) {
  static auto next = real<ssize_t (*)(int, const void*, std::size_t, int)>("send");
  hold_back(buf, n);
  return next(fd, buf, n, flags);
}
