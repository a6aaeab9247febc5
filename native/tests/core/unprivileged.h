#pragma once
// Runs a test body in a child process as an ordinary user when the tests run as root: root may
// write any file whatever its mode, so a read-only file is read-only only for other users.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace pictavo::testing {

inline constexpr uid_t kOrdinaryId = 65534;  // "nobody"

// Gives the tree to the ordinary user first, so the body owns its files as a user would.
// Answers the body's text, or a text starting with "child:" when the child could not run it.
inline std::string run_as_ordinary_user(const std::filesystem::path& tree, const std::function<std::string()>& body) {
  const bool root = ::geteuid() == 0;
  if (root) {
    ::lchown(tree.c_str(), kOrdinaryId, kOrdinaryId);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
      ::lchown(entry.path().c_str(), kOrdinaryId, kOrdinaryId);
    }
  }
  int channel[2];
  if (::pipe(channel) != 0) return "child: no pipe";
  pid_t child = ::fork();
  if (child < 0) return "child: no fork";
  if (child == 0) {
    ::close(channel[0]);
    std::string out;
    if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(kOrdinaryId, kOrdinaryId, kOrdinaryId) != 0 ||
                 ::setresuid(kOrdinaryId, kOrdinaryId, kOrdinaryId) != 0)) {
      out = "child: cannot drop privileges";
    } else if (::geteuid() == 0) {
      out = "child: still root";
    } else {
      out = body();
    }
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(channel[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "child: ended abnormally " + out;
  return out;
}

}  // namespace pictavo::testing
