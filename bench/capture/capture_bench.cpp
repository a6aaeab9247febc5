// Run under an X server (see run.sh). Every figure is per capture of the whole root window.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "base/pixels.h"
#include "capture/capture_flow.h"
#include "capture/capture_states.h"
#include "core/settings.h"
#include "core/states.h"
#include "encode/image_file.h"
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

// Copy and conversion together, as the capture job does them: into fresh memory each time, or
// into the memory of the frame before, as a capture does once the one before it is let go.
void copy_and_convert(benchmark::State& state, X11CopyMethod method, bool reuse) {
  ScreenRect rect = root_rect();
  X11Screen screen(method);
  std::vector<std::uint8_t> earlier;
  for (auto _ : state) {
    auto image = screen.copy_area(rect, std::move(earlier));
    if (!image) {
      state.SkipWithError(image.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(image->pixels.data());
    earlier = reuse ? std::move(image->pixels) : std::vector<std::uint8_t>();
  }
  set_bytes(state, rect);
}
void BM_CopyConvertShm(benchmark::State& state) { copy_and_convert(state, X11CopyMethod::shm, false); }
void BM_CopyConvertShmReused(benchmark::State& state) { copy_and_convert(state, X11CopyMethod::shm, true); }
void BM_CopyConvertGetImage(benchmark::State& state) { copy_and_convert(state, X11CopyMethod::get_image, false); }

// The conversion alone, into fresh memory (the first capture, or one of a new size) and into
// the memory of the frame before.
void convert_only(benchmark::State& state, bool reuse) {
  ScreenRect rect = root_rect();
  auto width = static_cast<std::uint32_t>(rect.right);
  auto height = static_cast<std::uint32_t>(rect.bottom);
  std::vector<std::uint8_t> bgrx(frame_bytes(rect), 90);
  std::vector<std::uint8_t> earlier;
  for (auto _ : state) {
    auto image = pictavo::bgrx_to_rgba(bgrx.data(), width, height, std::size_t{width} * 4, std::move(earlier));
    benchmark::DoNotOptimize(image.pixels.data());
    earlier = reuse ? std::move(image.pixels) : std::vector<std::uint8_t>();
  }
  set_bytes(state, rect);
}
void BM_ConvertOnly(benchmark::State& state) { convert_only(state, false); }
void BM_ConvertIntoReused(benchmark::State& state) { convert_only(state, true); }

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
  // The system's own services, the X11 screen among them; the job uses only the screen, the
  // process id and the window effects.
  app.register_state<pictavo::os::Services>(pictavo::os::make_system_services("app.bench.Pictavo"));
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
BENCHMARK(BM_CopyConvertShmReused)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyConvertGetImage)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOnly)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertIntoReused)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureForToolWithoutPause)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

// A fixed threshold keeps glibc from raising its own after the first free, so that every frame
// of the "fresh" cases is freshly mapped memory, as a capture's frame is whenever the allocator
// has none of that size at hand; in a tight loop it would otherwise reuse the block itself.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
