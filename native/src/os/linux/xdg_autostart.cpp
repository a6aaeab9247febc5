// The autostart entry of the desktops that follow the XDG autostart rules:
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/os_error_text.h"
#include "base/posix/unique_fd.h"
#include "os/autostart.h"
#include "os/linux/desktop_entry.h"

namespace pictavo::os {

namespace {

namespace fs = std::filesystem;

Error errno_error(int code) { return make_error(os_error_text(std::generic_category().message(code), code)); }

// A temporary file next to the target, removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& target) : path_(target.string() + ".XXXXXX") {
    fd_.reset(::mkstemp(path_.data()));
    if (!fd_.valid()) {
      open_error_ = errno;
      path_.clear();
    }
  }
  ~TemporaryFile() {
    if (!renamed_ && !path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int open_error() const { return open_error_; }  // 0 once created

  // Writes the text, makes it readable like any entry, and closes the file.
  Status write_and_close(std::string_view text) {
    while (!text.empty()) {
      ssize_t written = ::write(fd_.get(), text.data(), text.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return errno_error(errno);
      }
      text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fchmod(fd_.get(), 0644) != 0 || ::fsync(fd_.get()) != 0) return errno_error(errno);
    if (::close(fd_.release()) != 0) return errno_error(errno);
    return {};
  }

  Status rename_to(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno_error(errno);
    renamed_ = true;
    return {};
  }

 private:
  std::string path_;
  posix::UniqueFd fd_;
  bool renamed_ = false;
  int open_error_ = 0;
};

class XdgAutostart : public Autostart {
 public:
  explicit XdgAutostart(std::string identifier) : identifier_(std::move(identifier)) {}

  Status enable(const fs::path& program, const std::vector<std::string>& arguments) override {
    auto text = application_entry("Pictavo", program, arguments);
    if (!text) return std::move(text).take_error();
    auto entry = entry_path();
    if (!entry) return std::move(entry).take_error();
    std::error_code created;
    fs::create_directories(entry->parent_path(), created);
    if (created) return make_error(os_error_text(created.message(), created.value()));
    // Written whole, so that a desktop never reads half an entry.
    TemporaryFile temporary(*entry);
    if (temporary.open_error() != 0) return errno_error(temporary.open_error());
    if (auto written = temporary.write_and_close(*text); !written) return written;
    return temporary.rename_to(*entry);
  }

  Status disable() override {
    auto entry = entry_path();
    if (!entry) return std::move(entry).take_error();
    if (::unlink(entry->c_str()) != 0 && errno != ENOENT) return errno_error(errno);
    return {};
  }

 private:
  Result<fs::path> entry_path() const {
    const char* base = g_get_user_config_dir();
    if (base == nullptr || *base == '\0') return make_error("The configuration folder cannot be determined");
    return fs::path(base) / "autostart" / (identifier_ + ".desktop");
  }

  std::string identifier_;
};

}  // namespace

std::shared_ptr<Autostart> make_system_autostart(const std::string& identifier) {
  return std::make_shared<XdgAutostart>(identifier);
}

}  // namespace pictavo::os
