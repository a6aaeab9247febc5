#include "os/windows/wine_desktop.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pictavo::wine_test {

namespace {

constexpr const wchar_t* kClassName = L"PictavoTestWindow";

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      auto* pattern = reinterpret_cast<const Pattern*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      RECT client{};
      GetClientRect(window, &client);
      const int width = client.right;
      const int height = client.bottom;
      if (pattern != nullptr && width > 0 && height > 0) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = (*pattern)(x, y);
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

void register_class() {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassW(&window_class) != 0;
  }();
  (void)registered;
}

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

PaintedWindow::PaintedWindow(Options options) : options_(std::move(options)) {
  register_class();
  created_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this] { run(); });
  WaitForSingleObject(created_, INFINITE);
}

PaintedWindow::~PaintedWindow() {
  if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
  thread_.join();
  CloseHandle(created_);
}

void PaintedWindow::run() {
  const RECT& r = options_.rect;
  // A window's pixels colour is 0xRRGGBB; a DIB's is 0x00RRGGBB too, so the pattern goes in
  // as it is.
  const DWORD style = (options_.popup ? WS_POPUP : WS_OVERLAPPEDWINDOW) | (options_.visible ? WS_VISIBLE : 0);
  window_ = CreateWindowExW(WS_EX_TOPMOST, kClassName, options_.title.c_str(), style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&options_.pattern));
    if (options_.visible) UpdateWindow(window_);
  }
  SetEvent(created_);
  if (window_ == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

HostFile host_temp_file(const std::string& stem) {
  static std::atomic<int> counter{0};
  const std::string name =
      "pictavo-wine-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + "-" + stem;
  // Wine's drive Z: is the host's root.
  return HostFile{"/tmp/" + name, L"Z:\\tmp\\" + wide(name)};
}

bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int run_host_command(const std::string& command, std::chrono::seconds limit) {
  const HostFile status = host_temp_file("status");
  const HostFile partial = host_temp_file("status-partial");
  // Written aside and renamed, so that a half-written status is never read.
  std::wstring line = L"/bin/sh -c \"" + wide(command) + L"; echo $? > " + wide(partial.unix_path) + L"; mv " +
                      wide(partial.unix_path) + L" " + wide(status.unix_path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  int code = -1;
  wait_until(
      [&] {
        std::ifstream in(std::filesystem::path(status.windows_path));
        return static_cast<bool>(in >> code);
      },
      limit);
  DeleteFileW(status.windows_path.c_str());
  return code;
}

}  // namespace pictavo::wine_test
