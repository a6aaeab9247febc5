// The shell's common item dialogs: IFileSaveDialog for a file, IFileOpenDialog picking a folder.
#include <windows.h>

#include <shobjidl.h>

#include <string>
#include <system_error>

#include "base/windows/co_task_text.h"
#include "base/windows/com_ptr.h"
#include "base/windows/wide_text.h"
#include "os/dialogs.h"
#include "os/windows/com_apartment.h"

namespace pictavo::os {

namespace windows {

using pictavo::windows::ComPtr;
using pictavo::windows::CoTaskText;

namespace {

bool is_folder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// A start folder that does not exist is left out, and the dialog opens where the system
// chooses.
void set_start_folder(IFileDialog& dialog, const std::filesystem::path& folder) {
  if (!is_folder(folder)) return;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return;
  ComPtr<IShellItem> item;
  if (SUCCEEDED(SHCreateItemFromParsingName(absolute.c_str(), nullptr, IID_PPV_ARGS(item.put())))) {
    dialog.SetFolder(item.get());
  }
}

// Shows the dialog modally without an owner; the chosen file-system path, or nothing when the
// user cancels or the dialog cannot be shown.
std::optional<std::filesystem::path> show(IFileDialog& dialog) {
  if (FAILED(dialog.Show(nullptr))) return std::nullopt;
  ComPtr<IShellItem> chosen;
  if (FAILED(dialog.GetResult(chosen.put()))) return std::nullopt;
  CoTaskText path;
  const HRESULT named = chosen->GetDisplayName(SIGDN_FILESYSPATH, path.put());
  if (FAILED(named) || path.get() == nullptr) return std::nullopt;
  return std::filesystem::path(path.get());
}

class ComDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> save_file(const SaveDialogRequest& request) override {
    ComApartment apartment;
    ComPtr<IFileSaveDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put())))) {
      return std::nullopt;
    }
    const std::wstring title = pictavo::windows::wide_from_utf8(request.title);
    const std::wstring name = pictavo::windows::wide_from_utf8(request.proposed_name);
    const std::wstring filter_name = pictavo::windows::wide_from_utf8(request.filter_name);
    const std::wstring filter_pattern = pictavo::windows::wide_from_utf8(request.filter_pattern);
    const std::wstring extension = pictavo::windows::wide_from_utf8(request.default_extension);
    dialog->SetTitle(title.c_str());
    set_start_folder(*dialog.get(), request.start_folder);
    dialog->SetFileName(name.c_str());
    const COMDLG_FILTERSPEC filter{filter_name.c_str(), filter_pattern.c_str()};
    dialog->SetFileTypes(1, &filter);
    dialog->SetFileTypeIndex(1);
    // Added to a typed name without one; the system's own defaults (such as its question
    // before an existing file is replaced) stay.
    if (!extension.empty()) dialog->SetDefaultExtension(extension.c_str());
    return show(*dialog.get());
  }

  std::optional<std::filesystem::path> choose_folder(const FolderDialogRequest& request) override {
    ComApartment apartment;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.put())))) {
      return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options))) return std::nullopt;
    if (FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM))) return std::nullopt;
    const std::wstring title = pictavo::windows::wide_from_utf8(request.title);
    dialog->SetTitle(title.c_str());
    set_start_folder(*dialog.get(), request.start_folder);
    return show(*dialog.get());
  }
};

}  // namespace

}  // namespace windows

std::shared_ptr<Dialogs> make_system_dialogs() { return std::make_shared<windows::ComDialogs>(); }

}  // namespace pictavo::os
