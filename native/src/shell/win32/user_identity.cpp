#include "shell/win32/user_identity.h"

#include <sddl.h>

#include <vector>

#include "shell/win32/win32_error.h"

namespace pictavo::shell::win32 {
using pictavo::windows::UniqueKernelHandle;
using pictavo::windows::UniqueLocal;

namespace {

// The TOKEN_USER of a process's token, in a buffer that holds its SID too.
bool token_user(HANDLE process, std::vector<std::uint8_t>& buffer) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return false;
  UniqueKernelHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return false;
  buffer.resize(size);
  return GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) != FALSE;
}

PSID sid_of(std::vector<std::uint8_t>& buffer) { return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid; }

}  // namespace

Result<std::wstring> this_user_sid() {
  std::vector<std::uint8_t> buffer;
  if (!token_user(GetCurrentProcess(), buffer))
    return make_error("The user of this program is unknown: " + last_error_text());
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid_of(buffer), &text)) {
    return make_error("The user of this program is unknown: " + last_error_text());
  }
  UniqueLocal owned(text);
  return std::wstring(text);
}

bool runs_as_this_user(DWORD process_id) {
  UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process.valid()) return false;
  std::vector<std::uint8_t> theirs;
  std::vector<std::uint8_t> ours;
  return token_user(process.get(), theirs) && token_user(GetCurrentProcess(), ours) &&
         EqualSid(sid_of(theirs), sid_of(ours)) != FALSE;
}

Result<UserOnlySecurity> this_user_only_security() {
  auto sid = this_user_sid();
  if (!sid) return std::move(sid).take_error();
  // A protected DACL with one entry: this user, every right.
  const std::wstring sddl = L"D:P(A;;GA;;;" + *sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return make_error("The access rights for this user cannot be set up: " + last_error_text());
  }
  UserOnlySecurity security;
  security.descriptor.reset(descriptor);
  security.attributes.nLength = sizeof security.attributes;
  security.attributes.lpSecurityDescriptor = descriptor;
  security.attributes.bInheritHandle = FALSE;
  return security;
}

}  // namespace pictavo::shell::win32
