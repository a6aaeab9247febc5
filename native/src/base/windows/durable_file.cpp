// Windows backend of the settings file's OS operations.
#include "base/durable_file.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "base/os_error_text.h"
#include "base/temporary_name.h"
#include "base/utf8_path.h"
#include "base/windows/unique_handle.h"

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxSetAsideCounter = 1000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using windows::UniqueKernelHandle;

Error last_error() { return make_error(system_error_text(static_cast<int>(::GetLastError()))); }
Error error_of(DWORD code) { return make_error(system_error_text(static_cast<int>(code))); }

bool is_missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }
bool is_taken(DWORD code) { return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS; }

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The name a link ends at (the name itself when it is no link); `error` is 0 when that exists,
// ERROR_FILE_NOT_FOUND when the name is missing, or the error that stopped the lookup.
struct Target {
  fs::path path;
  DWORD error = 0;
  bool through_link = false;
};

Target resolve_target(const fs::path& path) {
  Target target{path};
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    target.error = ::GetLastError();
    return target;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return target;
  target.through_link = true;
  UniqueKernelHandle file(
      ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) {
    target.error = ::GetLastError();
    return target;
  }
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file.get(), final_path.data(), static_cast<DWORD>(final_path.size()), 0);
  if (length >= final_path.size()) {
    final_path.resize(length);
    length = ::GetFinalPathNameByHandleW(file.get(), final_path.data(), static_cast<DWORD>(final_path.size()), 0);
  }
  if (length == 0) {
    target.error = ::GetLastError();
    return target;
  }
  final_path.resize(length);
  target.path = fs::path(final_path);
  return target;
}

Status write_all(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    const DWORD chunk = text.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(text.size());
    DWORD written = 0;
    if (::WriteFile(file, text.data(), chunk, &written, nullptr) == 0) return last_error();
    text.remove_prefix(written);
  }
  return {};
}

// Writes the temporary file completely and flushes it to disk; the caller moves or removes it.
Status fill_temporary(UniqueKernelHandle& file, std::string_view text) {
  if (auto written = write_all(file.get(), text); !written) return written;
  if (::FlushFileBuffers(file.get()) == 0) return last_error();
  if (!file.close()) return last_error();
  return {};
}

}  // namespace

FileRead read_small_file(const fs::path& path, std::size_t limit) {
  FileRead read;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    read.kind = is_missing(::GetLastError()) ? FileRead::Kind::missing : FileRead::Kind::unusable;
    return read;
  }
  read.kind = FileRead::Kind::unusable;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return read;
  UniqueKernelHandle file(
      ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Devices and pipes are no files; only what the open gave counts, the name may have changed.
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return read;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file.get(), &info) == 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return read;
  }
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > limit) return read;
  std::string text;
  char buffer[16384];
  while (true) {
    DWORD count = 0;
    if (::ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr) == 0) return read;
    if (count == 0) break;
    text.append(buffer, count);
    if (text.size() > limit) return read;  // it grew while read
  }
  read.kind = FileRead::Kind::text;
  read.text = std::move(text);
  return read;
}

Status check_writable(const fs::path& path) {
  Target target = resolve_target(path);
  if (is_missing(target.error)) return {};
  if (target.error != 0) return error_of(target.error);
  // Windows refuses to open a read-only file for writing; say so whoever asks (an administrator's
  // open would pass, and the later replacement still fail).
  const DWORD attributes = ::GetFileAttributesW(target.path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return error_of(ERROR_ACCESS_DENIED);
  }
  UniqueKernelHandle file(::CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return last_error();
  return {};
}

Status replace_file(const fs::path& path, std::string_view text) {
  Target target = resolve_target(path);
  // A link to nothing is not followed to create a file wherever it points.
  if (target.error != 0 && (!is_missing(target.error) || target.through_link)) return error_of(target.error);
  const fs::path folder = folder_of(target.path);
  const std::string name = utf8_from_path(target.path.filename());

  fs::path temporary;
  UniqueKernelHandle file;
  for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
    temporary = folder / path_from_utf8(new_temporary_name(name));
    file = UniqueKernelHandle(
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() && !is_taken(::GetLastError())) return last_error();
  }
  if (!file.valid()) return error_of(ERROR_FILE_EXISTS);

  auto filled = fill_temporary(file, text);
  // One rename over the old name, back on disk before it returns: a reader sees the old text or
  // the new one, never a mix, and a crash leaves one of the two.
  if (filled &&
      ::MoveFileExW(temporary.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    filled = last_error();
  }
  if (!filled) {
    file.reset();
    ::DeleteFileW(temporary.c_str());
    return filled;
  }
  return {};
}

Result<fs::path> set_aside(const fs::path& path, std::int64_t seconds) {
  const fs::path folder = folder_of(path);
  const std::string stem = utf8_from_path(path.filename()) + ".bad-" + std::to_string(seconds);
  for (int counter = 0; counter < kMaxSetAsideCounter; ++counter) {
    const fs::path aside = folder / path_from_utf8(counter == 0 ? stem : stem + "-" + std::to_string(counter));
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails instead of being replaced.
    if (::MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH) != 0) return aside;
    const DWORD code = ::GetLastError();
    if (!is_taken(code)) return error_of(code);
  }
  return error_of(ERROR_FILE_EXISTS);
}

void remove_stale_temporaries(const fs::path& path) {
  Target target = resolve_target(path);
  if (target.error != 0 && !is_missing(target.error)) return;
  const fs::path folder = folder_of(target.path);
  const std::string name = utf8_from_path(target.path.filename());
  const fs::path pattern = folder / path_from_utf8(name + ".tmp-*");
  WIN32_FIND_DATAW entry{};
  HANDLE found = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (found == INVALID_HANDLE_VALUE) return;
  do {
    // Only our own kind of file: no folders, and no links (deleting one would not touch its target).
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    const fs::path entry_name(entry.cFileName);
    if (is_temporary_name(utf8_from_path(entry_name), name)) ::DeleteFileW((folder / entry_name).c_str());
  } while (::FindNextFileW(found, &entry) != 0);
  ::FindClose(found);
}

}  // namespace pictavo
