#include <gtk/gtk.h>

#include <memory>
#include <system_error>

#include "base/glib/glib_owners.h"
#include "os/dialogs.h"

namespace pictavo::os {

namespace {

using glib::GText;
using NativeDialog = glib::GObjectPtr<GtkFileChooserNative>;

bool is_folder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// Runs the chooser modally on the main thread; the chosen path or nothing.
std::optional<std::filesystem::path> run_chooser(GtkFileChooserNative* dialog) {
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) != GTK_RESPONSE_ACCEPT) return std::nullopt;
  GText chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
  if (chosen == nullptr) return std::nullopt;
  return std::filesystem::path(chosen.get());
}

class GtkDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> save_file(const SaveDialogRequest& request) override {
    if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;
    std::filesystem::path folder = request.start_folder;
    std::string name = request.proposed_name;
    for (;;) {
      NativeDialog dialog(
          gtk_file_chooser_native_new(request.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
      gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (is_folder(folder)) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
      gtk_file_chooser_set_current_name(chooser, name.c_str());
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, request.filter_name.c_str());
      gtk_file_filter_add_pattern(filter, request.filter_pattern.c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter

      auto chosen = run_chooser(dialog.get());
      if (!chosen || request.default_extension.empty() || chosen->has_extension()) return chosen;
      std::filesystem::path extended = *chosen;
      extended += "." + request.default_extension;
      std::error_code error;
      if (!std::filesystem::exists(extended, error)) return extended;
      // The toolkit asked about the typed name only: offer the full one again, so that its
      // own question comes up before an existing file is replaced.
      folder = extended.parent_path();
      name = extended.filename().string();
    }
  }

  std::optional<std::filesystem::path> choose_folder(const FolderDialogRequest& request) override {
    if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;
    NativeDialog dialog(gtk_file_chooser_native_new(request.title.c_str(), nullptr,
                                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
    if (is_folder(request.start_folder)) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog.get()), request.start_folder.c_str());
    }
    return run_chooser(dialog.get());
  }
};

}  // namespace

std::shared_ptr<Dialogs> make_system_dialogs() { return std::make_shared<GtkDialogs>(); }

}  // namespace pictavo::os
