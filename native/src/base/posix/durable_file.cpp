// POSIX backend of the settings file's OS operations.
#include "base/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "base/os_error_text.h"
#include "base/posix/unique_fd.h"
#include "base/temporary_name.h"

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kMaxSetAsideCounter = 1000;

using Fd = posix::UniqueFd;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

Error errno_error(int code) { return make_error(errno_text(code)); }

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The name a chain of links ends at; `error` is 0 when it exists, ENOENT when the chain ends
// at a missing name, or the error that stopped the walk.
struct Target {
  fs::path path;
  int error = 0;
  bool through_link = false;
};

Target resolve_target(const fs::path& path) {
  Target target{path};
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(target.path.c_str(), &status) != 0) {
      target.error = errno;
      return target;
    }
    if (!S_ISLNK(status.st_mode)) return target;
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(target.path.c_str(), buffer, sizeof buffer);
    if (length < 0) {
      target.error = errno;
      return target;
    }
    fs::path next(std::string(buffer, static_cast<std::size_t>(length)));
    target.path = next.is_absolute() ? next : folder_of(target.path) / next;
    target.through_link = true;
  }
  target.error = ELOOP;
  return target;
}

Result<Fd> open_folder(const fs::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return errno_error(errno);
  return dir;
}

Status write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Writes the temporary file completely; the caller renames or removes it.
Status fill_temporary(Fd& file, std::string_view text, std::optional<mode_t> mode) {
  if (auto written = write_all(file.get(), text); !written) return written;
  if (mode && ::fchmod(file.get(), *mode) != 0) return errno_error(errno);
  if (::fsync(file.get()) != 0) return errno_error(errno);
  if (file.close() != 0) return errno_error(errno);
  return {};
}

// rename without replacing; false with EEXIST when the new name is taken.
bool rename_no_replace(int dir, const char* from, const char* to) {
  if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: look first (a race here can only replace a name that
  // appeared in the same instant).
  struct stat status {};
  if (::fstatat(dir, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(dir, from, dir, to) == 0;
}

}  // namespace

FileRead read_small_file(const fs::path& path, std::size_t limit) {
  FileRead read;
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    read.kind = errno == ENOENT ? FileRead::Kind::missing : FileRead::Kind::unusable;
    return read;
  }
  read.kind = FileRead::Kind::unusable;
  // Devices, FIFOs and folders are never opened: an open may block or act on a device.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return read;
  Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // The name may have been swapped since: only what the open gave counts.
  if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return read;
  if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > limit) return read;
  std::string text;
  char buffer[16384];
  while (true) {
    ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return read;
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > limit) return read;  // it grew while read
  }
  read.kind = FileRead::Kind::text;
  read.text = std::move(text);
  return read;
}

Status check_writable(const fs::path& path) {
  Target target = resolve_target(path);
  if (target.error == ENOENT) return {};
  if (target.error != 0) return errno_error(target.error);
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return errno_error(errno);
  return {};
}

Status replace_file(const fs::path& path, std::string_view text) {
  Target target = resolve_target(path);
  // A link to nothing is not followed to create a file wherever it points.
  if (target.error != 0 && (target.error != ENOENT || target.through_link)) return errno_error(target.error);
  auto dir = open_folder(folder_of(target.path));
  if (!dir) return std::move(dir).take_error();
  const std::string name = target.path.filename().string();

  // The new file takes the old one's owner (where we may give it) and mode; a new file gets the
  // usual mode under the umask.
  std::optional<mode_t> mode;
  struct stat status {};
  bool replaces = ::fstatat(dir->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
  if (replaces) mode = status.st_mode & 07777;

  std::string temporary;
  Fd file;
  for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
    temporary = new_temporary_name(name);
    file = Fd(::openat(dir->get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       mode ? 0600 : 0666));
    if (!file.valid() && errno != EEXIST) return errno_error(errno);
  }
  if (!file.valid()) return errno_error(EEXIST);

  if (replaces && (status.st_uid != ::geteuid() || status.st_gid != ::getegid())) {
    // Only root, or a member of the group, may; otherwise the file becomes ours.
    if (::fchown(file.get(), status.st_uid, status.st_gid) != 0) errno = 0;
  }
  auto filled = fill_temporary(file, text, mode);
  if (filled && ::renameat(dir->get(), temporary.c_str(), dir->get(), name.c_str()) != 0) filled = errno_error(errno);
  if (!filled) {
    ::unlinkat(dir->get(), temporary.c_str(), 0);
    return filled;
  }
  if (::fsync(dir->get()) != 0) return errno_error(errno);
  return {};
}

Result<fs::path> set_aside(const fs::path& path, std::int64_t seconds) {
  auto dir = open_folder(folder_of(path));
  if (!dir) return std::move(dir).take_error();
  const std::string name = path.filename().string();
  const std::string stem = name + ".bad-" + std::to_string(seconds);
  for (int counter = 0; counter < kMaxSetAsideCounter; ++counter) {
    std::string aside = counter == 0 ? stem : stem + "-" + std::to_string(counter);
    if (rename_no_replace(dir->get(), name.c_str(), aside.c_str())) {
      ::fsync(dir->get());
      return folder_of(path) / aside;
    }
    if (errno != EEXIST) return errno_error(errno);
  }
  return errno_error(EEXIST);
}

void remove_stale_temporaries(const fs::path& path) {
  Target target = resolve_target(path);
  if (target.error != 0 && target.error != ENOENT) return;
  const std::string name = target.path.filename().string();
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder_of(target.path).c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!is_temporary_name(entry->d_name, name)) continue;
    struct stat status {};
    // Only our own kind of file; unlinking a planted link would not touch its target either.
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
  }
}

}  // namespace pictavo
