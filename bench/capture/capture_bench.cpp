// Run under an X server (see run.sh). Every figure is per capture of the whole root window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/pixels.h"
#include "capture/capture_flow.h"
#include "capture/capture_states.h"
#include "capture/encode/image_file.h"
#include "core/settings.h"
#include "core/states.h"
#include "os/linux/x11_screen.h"
#include "os/services.h"
#include "shell/memory/memory_shell.h"

namespace {

using pictavo::os::ScreenRect;
using pictavo::os::X11CopyMethod;
using pictavo::os::X11Screen;

// The monitor under the pointer: the whole screen of a one-monitor Xvfb.
ScreenRect root_rect() {
  X11Screen screen;
  auto pointer = screen.pointer_position();
  if (!pointer) return {};
  auto monitor = screen.monitor_at(*pointer);
  return monitor ? *monitor : ScreenRect{};
}

std::size_t frame_bytes(const ScreenRect& rect) {
  return static_cast<std::size_t>(rect.right - rect.left) * static_cast<std::size_t>(rect.bottom - rect.top) * 4;
}

void set_bytes(benchmark::State& state, const ScreenRect& rect) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes(rect)));
  state.SetLabel(std::to_string(rect.right) + "x" + std::to_string(rect.bottom));
}

void BM_Memcpy(benchmark::State& state) {
  ScreenRect rect = root_rect();
  std::vector<std::uint8_t> from(frame_bytes(rect), 7);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  set_bytes(state, rect);
}

// Copy and conversion together, as the capture job does them.
void copy_and_convert(benchmark::State& state, X11CopyMethod method) {
  ScreenRect rect = root_rect();
  X11Screen screen(method);
  for (auto _ : state) {
    auto image = screen.copy_area(rect);
    if (!image) {
      state.SkipWithError(image.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(image->pixels.data());
  }
  set_bytes(state, rect);
}
void BM_CopyConvertShm(benchmark::State& state) { copy_and_convert(state, X11CopyMethod::shm); }
void BM_CopyConvertGetImage(benchmark::State& state) { copy_and_convert(state, X11CopyMethod::get_image); }

void BM_ConvertOnly(benchmark::State& state) {
  ScreenRect rect = root_rect();
  auto width = static_cast<std::uint32_t>(rect.right);
  auto height = static_cast<std::uint32_t>(rect.bottom);
  std::vector<std::uint8_t> bgrx(frame_bytes(rect), 90);
  for (auto _ : state) {
    auto image = pictavo::bgrx_to_rgba(bgrx.data(), width, height, std::size_t{width} * 4);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  set_bytes(state, rect);
}

void BM_ListWindows(benchmark::State& state) {
  X11Screen screen;
  std::size_t listed = 0;
  for (auto _ : state) {
    auto windows = screen.list_windows();
    listed = windows.size();
    benchmark::DoNotOptimize(windows.data());
  }
  state.counters["windows"] = static_cast<double>(listed);
}

void BM_WriteBmp(benchmark::State& state) {
  ScreenRect rect = root_rect();
  pictavo::RgbaImage image{static_cast<std::uint32_t>(rect.right), static_cast<std::uint32_t>(rect.bottom),
                           std::vector<std::uint8_t>(frame_bytes(rect), 120)};
  auto path = std::filesystem::temp_directory_path() / "pictavo-bench-capture.bmp";
  for (auto _ : state) {
    auto written = pictavo::write_image_file(image, path, pictavo::ImageFormat::bmp);
    if (!written) {
      state.SkipWithError(written.error().c_str());
      return;
    }
  }
  std::filesystem::remove(path);
  set_bytes(state, rect);
}

// The whole overlay capture job with the in-memory shell, its 90 ms pause taken out.
void BM_CaptureForToolWithoutPause(benchmark::State& state) {
  ScreenRect rect = root_rect();
  pictavo::shell::memory::MemoryApp app;
  auto cache = std::filesystem::temp_directory_path() / "pictavo-bench-cache";
  app.cache_folder = cache;
  app.register_state<pictavo::SettingsState>(pictavo::default_settings());
  app.register_state<pictavo::CaptureState>();
  app.register_state<pictavo::PreviewState>();
  app.register_state<pictavo::os::Services>(pictavo::os::Services{std::make_shared<X11Screen>(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  for (auto _ : state) {
    if (auto overlay = app.find_window("capture")) {
      (void)overlay->close();
      app.deliver_posted();
    }
    auto start = std::chrono::steady_clock::now();
    auto status = pictavo::capture_for_tool(app, "region");
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 0.090;
    if (!status) {
      state.SkipWithError(status.error().c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(cache);
  set_bytes(state, rect);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyConvertShm)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyConvertGetImage)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOnly)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureForToolWithoutPause)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
