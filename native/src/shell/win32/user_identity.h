#pragma once
// Who this process runs as, for channels that only this user's processes may use.
#include <windows.h>

#include <string>

#include "base/result.h"
#include "base/windows/unique_handle.h"

namespace pictavo::shell::win32 {

// The user's security identifier in its "S-1-5-..." form.
Result<std::wstring> this_user_sid();

// True only when the process can be opened and runs as this user.
bool runs_as_this_user(DWORD process_id);

// Security attributes granting this user alone full access; `descriptor` owns their memory.
struct UserOnlySecurity {
  windows::UniqueLocal descriptor;
  SECURITY_ATTRIBUTES attributes{};
};
Result<UserOnlySecurity> this_user_only_security();

}  // namespace pictavo::shell::win32
