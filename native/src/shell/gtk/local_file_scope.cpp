#include "shell/gtk/local_file_scope.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "shell/protocol/local_file_path.h"

namespace pictavo::shell::gtk {
namespace {

constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

std::optional<std::filesystem::path> real_path_of(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::filesystem::path(resolved.get());
}

LocalFileRefusal refusal_for(int error) {
  return error == ENOENT ? LocalFileRefusal::not_found : LocalFileRefusal::outside_scope;
}

// The kernel resolves the whole path at once; -1 with errno, ENOSYS where it cannot.
int open_with_openat2(int root_fd, const std::string& relative) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(kFileFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    long fd = syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) return static_cast<int>(fd);
    // EAGAIN: a rename raced the lookup; the kernel asks to try again.
  }
}

// Each folder is opened relative to the one before, without following a link.
int open_by_components(int root_fd, const std::vector<std::string>& segments) {
  posix::UniqueFd folder;
  int at = root_fd;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    int next = openat(at, segments[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    folder.reset(next);
    at = folder.get();
  }
  return openat(at, segments.back().c_str(), kFileFlags);
}

}  // namespace

LocalFile open_local_file(std::string_view url_path, const std::filesystem::path& root, LocalFileWalk walk) {
  LocalFile result;
  // The cache folder itself may be reached through a link (a moved ~/.cache); nothing below it.
  auto rest = protocol::local_path_below(url_path, root);
  if (!rest) {
    auto real_root = real_path_of(root);
    if (real_root) rest = protocol::local_path_below(url_path, *real_root);
  }
  if (!rest) return result;

  posix::UniqueFd root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root_fd.valid()) return result;

  int fd = -1;
  if (walk == LocalFileWalk::automatic) {
    std::string relative;
    for (const auto& part : *rest) relative += (relative.empty() ? "" : "/") + part;
    fd = open_with_openat2(root_fd.get(), relative);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) fd = open_by_components(root_fd.get(), *rest);
  } else {
    fd = open_by_components(root_fd.get(), *rest);
  }
  if (fd < 0) {
    result.refusal = refusal_for(errno);
    return result;
  }
  posix::UniqueFd file(fd);
  struct stat info {};
  if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    result.refusal = LocalFileRefusal::not_found;
    return result;
  }
  // The program's files have one name; a second one may be a hard link to a file anywhere.
  if (info.st_nlink != 1) return result;
  result.fd = std::move(file);
  result.size = static_cast<std::uint64_t>(info.st_size);
  result.name = rest->back();
  result.allowed = true;
  return result;
}

}  // namespace pictavo::shell::gtk
