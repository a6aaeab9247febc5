#pragma once
// What the Windows service tests need of the desktop they run on under Wine: windows of their
// own, painted with known pixels, and the X programs of the host (xdotool, ImageMagick), which
// Wine starts as Unix processes.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace pictavo::wine_test {

// The colour of the pixel at (x, y) of a window's client area, as 0xRRGGBB.
using Pattern = std::function<std::uint32_t(int x, int y)>;

// A top-level window on a thread of its own, painted with the pattern; closed when it goes.
class PaintedWindow {
 public:
  struct Options {
    std::wstring title;
    RECT rect{};
    Pattern pattern;
    bool visible = true;
    bool popup = true;  // no frame: the client area is the whole window
  };
  explicit PaintedWindow(Options options);
  ~PaintedWindow();
  PaintedWindow(const PaintedWindow&) = delete;
  PaintedWindow& operator=(const PaintedWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  void run();

  Options options_;
  HWND window_ = nullptr;
  HANDLE created_ = nullptr;
  std::thread thread_;
};

// Runs the command with /bin/sh on the host and waits for its exit status (Wine cannot wait
// for a Unix process, so the shell leaves the status in a file). -1 when it did not finish
// within the limit.
int run_host_command(const std::string& command, std::chrono::seconds limit);

// A file of the host's /tmp, named for this process, and the same file as Windows sees it.
struct HostFile {
  std::string unix_path;
  std::wstring windows_path;
};
HostFile host_temp_file(const std::string& stem);

// Polls until the condition holds or the limit has passed; whether it held.
bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit);

}  // namespace pictavo::wine_test
