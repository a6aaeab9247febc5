#include <gio/gio.h>
#include <glib.h>

#include <ctime>
#include <memory>
#include <string>

#include "base/glib/glib_owners.h"
#include "os/desktop.h"

namespace pictavo::os {

namespace {

using glib::GErrorPtr;
using glib::GText;

class XdgDesktop : public Desktop {
 public:
  std::optional<std::filesystem::path> pictures_folder() override {
    const gchar* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (pictures == nullptr || *pictures == '\0') return std::nullopt;
    return std::filesystem::path(pictures);
  }

  std::tm local_time_now() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
  }

  Status open_folder(const std::filesystem::path& folder) override {
    GError* raw = nullptr;
    GText uri(g_filename_to_uri(std::filesystem::absolute(folder).c_str(), nullptr, &raw));
    GErrorPtr uri_error(raw);
    if (uri == nullptr) return make_error(uri_error ? uri_error->message : "The folder has no address");
    // The desktop's default handler for folders; xdg-open where none is registered. Neither
    // is waited for.
    raw = nullptr;
    if (g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw)) return {};
    GErrorPtr launch_error(raw);
    raw = nullptr;
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), uri.get(), nullptr};
    if (g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &raw)) return {};
    GErrorPtr spawn_error(raw);
    return make_error(launch_error  ? launch_error->message
                      : spawn_error ? spawn_error->message
                                    : "The file manager could not be started");
  }
};

}  // namespace

std::shared_ptr<Desktop> make_system_desktop() { return std::make_shared<XdgDesktop>(); }

}  // namespace pictavo::os
