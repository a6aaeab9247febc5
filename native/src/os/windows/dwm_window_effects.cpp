// Capture exclusion and corner preference of our own windows. Both are wishes: systems that
// lack them (Windows 10 for corners, older builds for the exclusion, Wine for both) refuse, and
// the window simply keeps its default.
#include <windows.h>

#include <dwmapi.h>

#include "os/window_effects.h"

namespace pictavo::os {

namespace windows {

namespace {

// The corner attribute and its values, which mingw's headers lack.
constexpr DWORD kWindowCornerPreference = 33;
constexpr DWORD kCornersSquare = 1;
constexpr DWORD kCornersRound = 2;

class DwmWindowEffects : public WindowEffects {
 public:
  void exclude_from_capture(NativeWindow window) override {
    HWND handle = reinterpret_cast<HWND>(window);
    if (!IsWindow(handle)) return;
    (void)SetWindowDisplayAffinity(handle, WDA_EXCLUDEFROMCAPTURE);
  }

  void set_corners(NativeWindow window, bool round) override {
    HWND handle = reinterpret_cast<HWND>(window);
    if (!IsWindow(handle)) return;
    const DWORD preference = round ? kCornersRound : kCornersSquare;
    (void)DwmSetWindowAttribute(handle, kWindowCornerPreference, &preference, sizeof preference);
  }
};

}  // namespace

}  // namespace windows

std::shared_ptr<WindowEffects> make_system_window_effects() { return std::make_shared<windows::DwmWindowEffects>(); }

}  // namespace pictavo::os
