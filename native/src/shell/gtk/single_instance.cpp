#include "shell/gtk/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace pictavo::shell::gtk {
namespace {

constexpr std::size_t kMaxMessage = 1 << 16;

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A socket's name must fit in sun_path (108 bytes). A longer one is reached through this
// process's own descriptor of its folder, whose name is short whatever the folder's path.
struct SocketAddress {
  sockaddr_un address{};
  posix::UniqueFd folder;  // held while the short name is in use
};

Result<SocketAddress> socket_address(const std::filesystem::path& path) {
  SocketAddress result;
  result.address.sun_family = AF_UNIX;
  std::string text = path.string();
  if (text.size() >= sizeof(result.address.sun_path)) {
    result.folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!result.folder.valid()) return make_error(errno_text("the runtime folder cannot be opened"));
    text = "/proc/self/fd/" + std::to_string(result.folder.get()) + "/" + path.filename().string();
    if (text.size() >= sizeof(result.address.sun_path))
      return make_error("the runtime folder path is too long for the instance socket");
  }
  std::memcpy(result.address.sun_path, text.c_str(), text.size() + 1);
  return result;
}

bool write_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string read_all(int fd, std::size_t limit) {
  std::string data;
  char buffer[4096];
  while (data.size() < limit) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

void set_timeout(int fd, int seconds) {
  timeval timeout{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

Result<GuardOutcome> hand_over(const sockaddr_un& address, const SecondStart& this_start) {
  // The running copy may hold the lock a moment before its socket listens.
  for (int attempt = 0; attempt < 50; ++attempt) {
    posix::UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection.valid()) return make_error(errno_text("the instance socket cannot be created"));
    set_timeout(connection.get(), 5);
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      if (!write_all(connection.get(), common::encode_second_start(this_start))) break;
      ::shutdown(connection.get(), SHUT_WR);
      if (read_all(connection.get(), 16) == "ok") return GuardOutcome{nullptr, true};
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return make_error("the running copy of Pictavo does not answer");
}

}  // namespace

Result<GuardOutcome> claim_single_instance(const std::filesystem::path& runtime_folder, const std::string& identifier,
                                           const SecondStart& this_start) {
  std::error_code ignored;
  std::filesystem::create_directories(runtime_folder, ignored);
  auto lock_path = runtime_folder / (identifier + ".lock");
  auto socket_path = runtime_folder / (identifier + ".socket");
  auto address = socket_address(socket_path);
  if (!address) return std::move(address).take_error();

  posix::UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) return make_error(errno_text("the instance lock cannot be opened"));
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return make_error(errno_text("the instance lock cannot be taken"));
    return hand_over(address->address, this_start);
  }

  // We hold the lock: any socket file is a leftover of a copy that died.
  ::unlink(socket_path.c_str());
  posix::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return make_error(errno_text("the instance socket cannot be created"));
  mode_t old_mask = ::umask(0077);
  int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address->address), sizeof address->address);
  ::umask(old_mask);
  if (bound != 0) return make_error(errno_text("the instance socket cannot be bound"));
  if (::listen(listener.get(), 8) != 0) return make_error(errno_text("the instance socket cannot listen"));
  return GuardOutcome{std::make_unique<SocketGuard>(std::move(lock), std::move(listener)), false};
}

void SocketGuard::listen(std::function<void(SecondStart)> on_start) {
  int listener = listener_.get();
  std::thread([listener, on_start = std::move(on_start)] {
    for (;;) {
      posix::UniqueFd connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection.valid()) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        std::fprintf(stderr, "Pictavo: the instance socket stopped: %s\n", std::strerror(errno));
        return;
      }
      ucred peer{};
      socklen_t size = sizeof peer;
      if (getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) continue;
      set_timeout(connection.get(), 2);
      auto start = common::decode_second_start(read_all(connection.get(), kMaxMessage));
      if (!start) continue;
      on_start(std::move(*start));
      write_all(connection.get(), "ok");
    }
  }).detach();
}

}  // namespace pictavo::shell::gtk
