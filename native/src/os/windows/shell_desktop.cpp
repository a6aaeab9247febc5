// The user's known folders, the local clock and the file manager, through the shell.
#include <windows.h>

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <ctime>
#include <system_error>

#include "base/os_error_text.h"
#include "base/windows/co_task_text.h"
#include "os/desktop.h"
#include "os/windows/com_apartment.h"

namespace pictavo::os {

namespace windows {

using pictavo::windows::CoTaskText;

namespace {

class ShellDesktop : public Desktop {
 public:
  std::optional<std::filesystem::path> pictures_folder() override {
    CoTaskText path;  // owned even when the call fails
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, path.put());
    if (FAILED(found) || path.view().empty()) return std::nullopt;
    return std::filesystem::path(path.get());
  }

  std::tm local_time_now() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
  }

  Status open_folder(const std::filesystem::path& folder) override {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) return make_error(os_error_text(error.message(), error.value()));
    // Handed over as the item to open, never inside a command line, so that no folder name
    // can read as a switch of the file manager. The shell's handlers want COM on this thread.
    ComApartment apartment;
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpVerb = L"open";
    request.lpFile = absolute.c_str();
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request)) return make_error(system_error_text(static_cast<int>(GetLastError())));
    return {};
  }
};

}  // namespace

}  // namespace windows

std::shared_ptr<Desktop> make_system_desktop() { return std::make_shared<windows::ShellDesktop>(); }

}  // namespace pictavo::os
