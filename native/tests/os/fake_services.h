#pragma once
// Fake OS services for unit tests: a screen with a patterned image, a sound output, dialogs, a
// desktop and window effects that record what they are asked, and the complete bundle of them
// with the shortcut fakes.
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/desktop.h"
#include "os/dialogs.h"
#include "os/screen.h"
#include "os/services.h"
#include "os/sound_output.h"
#include "os/window_effects.h"
#include "tray/fake_services.h"

namespace pictavo::testing {

// Pixel (x, y) of the fake screen, in virtual-screen coordinates.
inline std::uint8_t screen_red(std::int32_t x) { return static_cast<std::uint8_t>(x * 7); }
inline std::uint8_t screen_green(std::int32_t y) { return static_cast<std::uint8_t>(y * 13); }

struct FakeScreen : os::Screen {
  Result<os::ScreenPoint> pointer = os::ScreenPoint{5, 5};
  Result<os::ScreenRect> monitor = os::ScreenRect{0, 0, 64, 48};
  std::optional<std::string> copy_error;
  std::vector<os::ListedWindow> windows;
  std::vector<os::ScreenRect> copies;
  std::vector<os::ScreenRect> prepared;      // each prepare_copy's rectangle
  std::vector<const std::uint8_t*> offered;  // the memory each copy was given; null for none
  int flushes = 0;
  std::function<void()> on_flush;  // what a test looks at the moment the flow flushes

  Result<os::ScreenPoint> pointer_position() override { return pointer; }
  Result<os::ScreenRect> monitor_at(os::ScreenPoint) override { return monitor; }
  Result<RgbaImage> copy_area(const os::ScreenRect& area, std::vector<std::uint8_t> into) override {
    copies.push_back(area);
    offered.push_back(into.empty() ? nullptr : into.data());
    if (copy_error) return make_error(*copy_error);
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(area.right - area.left);
    image.height = static_cast<std::uint32_t>(area.bottom - area.top);
    // Written over as the real screens do: the memory stays, its old pixels do not.
    image.pixels = std::move(into);
    image.pixels.clear();
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      for (std::int32_t x = area.left; x < area.right; ++x) {
        image.pixels.insert(image.pixels.end(), {screen_red(x), screen_green(y), 99, 255});
      }
    }
    return image;
  }
  void prepare_copy(const os::ScreenRect& area) override { prepared.push_back(area); }
  std::vector<os::ListedWindow> list_windows() override { return windows; }
  void flush_composition() override {
    ++flushes;
    if (on_flush) on_flush();
  }
};

struct FakeSound : os::SoundOutput {
  int played = 0;
  Status play_wav(std::span<const std::uint8_t>) override {
    ++played;
    return {};
  }
};

struct FakeDialogs : os::Dialogs {
  std::optional<std::filesystem::path> save_answer;
  std::optional<std::filesystem::path> folder_answer;
  std::vector<os::SaveDialogRequest> save_requests;
  std::vector<os::FolderDialogRequest> folder_requests;
  std::optional<std::filesystem::path> save_file(const os::SaveDialogRequest& request) override {
    save_requests.push_back(request);
    return save_answer;
  }
  std::optional<std::filesystem::path> choose_folder(const os::FolderDialogRequest& request) override {
    folder_requests.push_back(request);
    return folder_answer;
  }
};

struct FakeDesktop : os::Desktop {
  std::optional<std::filesystem::path> pictures;
  std::tm now{};
  std::vector<std::filesystem::path> opened;
  std::optional<std::string> open_error;
  FakeDesktop() {
    now.tm_year = 125;  // 2025-03-07 14:05:09
    now.tm_mon = 2;
    now.tm_mday = 7;
    now.tm_hour = 14;
    now.tm_min = 5;
    now.tm_sec = 9;
  }
  std::optional<std::filesystem::path> pictures_folder() override { return pictures; }
  std::tm local_time_now() override { return now; }
  Status open_folder(const std::filesystem::path& folder) override {
    if (open_error) return make_error(*open_error);
    opened.push_back(folder);
    return {};
  }
};

// "exclude <handle>", "corners <handle> round" or "corners <handle> square".
struct FakeWindowEffects : os::WindowEffects {
  std::vector<std::string> calls;
  // The in-memory shell's native handle of a window is the window's address.
  static std::string handle_of(const void* window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }
  void exclude_from_capture(os::NativeWindow window) override { calls.push_back("exclude " + std::to_string(window)); }
  void set_corners(os::NativeWindow window, bool round) override {
    calls.push_back("corners " + std::to_string(window) + (round ? " round" : " square"));
  }
};

// Every service, each a fresh fake the test can reach.
struct FakeServices {
  std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
  std::shared_ptr<FakeSound> sound = std::make_shared<FakeSound>();
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
  std::shared_ptr<FakeHotkeys> hotkeys = std::make_shared<FakeHotkeys>();
  std::shared_ptr<FakeAutostart> autostart = std::make_shared<FakeAutostart>();
  std::shared_ptr<FakeProcessInfo> process = std::make_shared<FakeProcessInfo>();
  std::shared_ptr<FakeTrayIconSettings> tray_icons = std::make_shared<FakeTrayIconSettings>();
  std::shared_ptr<FakeWindowEffects> window_effects = std::make_shared<FakeWindowEffects>();

  os::Services bundle() const {
    return os::Services(screen, sound, dialogs, desktop, hotkeys, autostart, process, tray_icons, window_effects);
  }
};

inline os::Services fake_services() { return FakeServices{}.bundle(); }

}  // namespace pictavo::testing
