#pragma once
// The save-file and folder dialogs. Both are modal, without an owner window, and are called
// on the main thread.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pictavo::os {

struct SaveDialogRequest {
  std::string title;
  std::filesystem::path start_folder;  // ignored when it does not exist
  std::string proposed_name;
  std::string filter_name;        // e.g. "PNG"
  std::string filter_pattern;     // e.g. "*.png"
  std::string default_extension;  // e.g. "png", added when the typed name has none
};

struct FolderDialogRequest {
  std::string title;
  std::filesystem::path start_folder;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen path, or nothing when the user cancels or the dialog cannot be shown. The
  // toolkit asks before an existing file is replaced.
  virtual std::optional<std::filesystem::path> save_file(const SaveDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> choose_folder(const FolderDialogRequest& request) = 0;
};

std::shared_ptr<Dialogs> make_system_dialogs();

}  // namespace pictavo::os
