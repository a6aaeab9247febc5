#include "shell/win32/local_file_scope.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "base/utf8_path.h"
#include "base/windows/unique_handle.h"
#include "base/windows/wide_text.h"

namespace pictavo::shell::win32 {
using pictavo::windows::file_handle;
using pictavo::windows::UniqueKernelHandle;

namespace {

// Windows separates at a backslash as at a slash: "frames%5C..%5C.." must not pass as one name.
std::string with_slashes(std::string_view url_path) {
  std::string out;
  out.reserve(url_path.size());
  for (std::size_t i = 0; i < url_path.size(); ++i) {
    if (url_path[i] == '%' && i + 2 < url_path.size() && url_path[i + 1] == '5' &&
        (url_path[i + 2] == 'C' || url_path[i + 2] == 'c')) {
      out.push_back('/');
      i += 2;
    } else {
      out.push_back(url_path[i]);
    }
  }
  return out;
}

std::vector<std::string> segments_of(const std::filesystem::path& root) {
  std::vector<std::string> out;
  for (const auto& part : root) {
    const auto& text = part.native();
    if (text.empty() || text == L"\\" || text == L"/" || text == L".") continue;
    out.push_back(utf8_from_path(part));
  }
  return out;
}

bool same_name(const std::string& a, const std::string& b) {
  std::wstring wa = windows::wide_from_utf8(a), wb = windows::wide_from_utf8(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()), TRUE) ==
         CSTR_EQUAL;
}

// A name that Windows opens as written, nothing else.
bool plain_name(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 || std::string_view("<>:\"|?*\\").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return name.back() != '.' && name.back() != ' ';
}

std::optional<std::wstring> final_path_of(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

bool lies_below(const std::wstring& path, std::wstring folder) {
  if (folder.empty()) return false;
  if (folder.back() != L'\\') folder.push_back(L'\\');
  return path.size() > folder.size() &&
         CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

LocalFileRefusal refusal_for(DWORD error, const std::filesystem::path& path) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return LocalFileRefusal::not_found;
  // A folder opens only with backup semantics; it is simply no file.
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return LocalFileRefusal::not_found;
  }
  return LocalFileRefusal::outside_scope;
}

}  // namespace

LocalFile open_local_file(std::string_view url_path, const std::filesystem::path& root) {
  LocalFile result;
  // The shared check with no root of its own gives every decoded segment; the cache folder's
  // own segments are compared here, without regard to case, as Windows compares names.
  auto segments = protocol::local_path_below(with_slashes(url_path), std::filesystem::path());
  auto root_segments = segments_of(root);
  if (!segments || root_segments.empty() || segments->size() <= root_segments.size()) return result;
  for (std::size_t i = 0; i < root_segments.size(); ++i) {
    if (!same_name((*segments)[i], root_segments[i])) return result;
  }
  std::filesystem::path path = root;
  for (std::size_t i = root_segments.size(); i < segments->size(); ++i) {
    if (!plain_name((*segments)[i])) return result;
    path /= path_from_utf8((*segments)[i]);
  }

  UniqueKernelHandle folder = file_handle(CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  auto folder_path = folder.valid() ? final_path_of(folder.get()) : std::nullopt;
  if (!folder_path) return result;

  UniqueKernelHandle file =
      file_handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    result.refusal = refusal_for(GetLastError(), path);
    return result;
  }
  auto file_path = final_path_of(file.get());
  if (!file_path || !lies_below(*file_path, *folder_path)) return result;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result.refusal = LocalFileRefusal::not_found;
    return result;
  }
  result.file = std::move(file);
  result.name = segments->back();
  result.allowed = true;
  return result;
}

}  // namespace pictavo::shell::win32
