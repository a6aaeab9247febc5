// PNG against libpng (zlib level 1, the four filters), lossless WebP against libwebp's default
// lossless setting, and the pixel conversion and crop against memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/pixels.h"
#include "encode/image_file.h"
#include "ratio_reporter.h"
#include "screenshot_image.h"

namespace pictavo::bench {
namespace {

// name() gives the "3840x2160" suffix of every benchmark name and comparison key, so both must be
// built through it to match.
struct Size {
  std::uint32_t width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const Size kSizes[] = {{3840, 2160}, {1920, 1080}};

// Both pictures are built once, on the first call, so their painting stays out of every timing;
// any width other than 3840 gets the 1920x1080 picture.
const RgbaImage& image_for(Size size) {
  static const RgbaImage uhd = screenshot_image(3840, 2160);
  static const RgbaImage fhd = screenshot_image(1920, 1080);
  return size.width == 3840 ? uhd : fhd;
}

// The process id keeps two runs at once from writing the same temporary file.
std::filesystem::path out_path(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("pictavo-bench-" + std::to_string(getpid()) + "-" + name);
}

// Bytes processed counts the RGBA input, not the output; file_bytes is the size of the last file
// written, read before the file is removed.
void finish(benchmark::State& state, const RgbaImage& image, const std::filesystem::path& path) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.pixels.size()));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

// Each pass writes the whole file again to the same path, replacing the last one; a failure marks
// the benchmark skipped but the loop goes on.
void ours(benchmark::State& state, Size size, ImageFormat format) {
  const RgbaImage& image = image_for(size);
  auto path = out_path("ours");
  for (auto _ : state) {
    Status status = write_image_file(image, path, format);
    if (!status) state.SkipWithError(status.error().c_str());
  }
  finish(state, image, path);
}

void libpng_level1(benchmark::State& state, Size size) {
  const RgbaImage& image = image_for(size);
  auto path = out_path("libpng");
  std::vector<png_const_bytep> rows(image.height);
  // One pointer per row, each width * 4 bytes after the one before: row 2 of a 1920 wide picture
  // starts at byte 15360.
  for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = &image.pixels[std::size_t{y} * image.width * 4];
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here; the benchmark is then skipped and the loop
    // left.
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      break;
    }
    png_init_io(png, file);
    // Level 1 with all four filters allowed, so libpng picks a filter for each row.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // png_write_image takes non-const row pointers.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
  finish(state, image, path);
}

// libwebp calls this with each piece of the encoded file; it appends the piece to the vector in
// custom_ptr, and returning 1 lets the encoding go on.
int write_memory(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
  static_cast<std::vector<std::uint8_t>*>(picture->custom_ptr)
      ->insert(static_cast<std::vector<std::uint8_t>*>(picture->custom_ptr)->end(), data, data + size);
  return 1;
}

// libwebp lossless with the given level, or its default lossless setting for level < 0.
void libwebp_lossless(benchmark::State& state, Size size, int level) {
  const RgbaImage& image = image_for(size);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    // A negative level keeps the defaults of WebPConfigInit with lossless set.
    if (level >= 0) WebPConfigLosslessPreset(&config, level);
    // exact keeps the RGB values under fully transparent pixels.
    config.exact = 1;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    WebPPictureImportRGBA(&picture, image.pixels.data(), static_cast<int>(image.width * 4));
    // Cleared each pass so file_bytes is the size of the last encoding alone; the file is kept in
    // memory and never written.
    out.clear();
    picture.writer = write_memory;
    picture.custom_ptr = &out;
    if (!WebPEncode(&config, &picture)) state.SkipWithError("WebPEncode failed");
    WebPPictureFree(&picture);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.pixels.size()));
  state.counters["file_bytes"] = static_cast<double>(out.size());
}

// Swaps the first and third byte of each pixel and zeroes the fourth: RGBA (10, 20, 30, 255)
// becomes (30, 20, 10, 0), the input layout of bgrx_to_rgba.
std::vector<std::uint8_t> bgrx_for(Size size) {
  const RgbaImage& image = image_for(size);
  std::vector<std::uint8_t> bgrx(image.pixels.size());
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    bgrx[i] = image.pixels[i + 2], bgrx[i + 1] = image.pixels[i + 1], bgrx[i + 2] = image.pixels[i], bgrx[i + 3] = 0;
  }
  return bgrx;
}

// A fresh output picture each pass; the bytes processed equal the input size, which is also the
// output size.
void convert(benchmark::State& state, Size size) {
  std::vector<std::uint8_t> bgrx = bgrx_for(size);
  for (auto _ : state) {
    RgbaImage image = bgrx_to_rgba(bgrx.data(), size.width, size.height, std::size_t{size.width} * 4);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bgrx.size()));
}

// The baseline both for the conversion and for the crop: a new buffer filled by memcpy.
void memcpy_new_buffer(benchmark::State& state, std::size_t bytes) {
  std::vector<std::uint8_t> source(bytes, 7);
  for (auto _ : state) {
    // A new vector each pass, so the allocation is counted as it is for the conversion and the
    // crop.
    std::vector<std::uint8_t> copy;
    copy.reserve(bytes);
    copy.insert(copy.end(), source.begin(), source.end());  // one memcpy, no zero fill
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// A selection of 3/4 of each side, about the largest a user drags.
Size crop_size(Size size) { return {size.width * 3 / 4, size.height * 3 / 4}; }

// The crop starts an eighth in from the left and top, so the 3/4 region sits in the middle:
// 1920x1080 gives 1440x810 at (240, 135), and 1440 * 810 * 4 = 4 665 600 bytes per pass.
void crop(benchmark::State& state, Size size) {
  const RgbaImage& image = image_for(size);
  Size c = crop_size(size);
  for (auto _ : state) {
    RgbaImage part = crop_rgba(image, size.width / 8, size.height / 8, c.width, c.height);
    benchmark::DoNotOptimize(part.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.width * c.height * 4));
}

// Registers each benchmark at each size and returns the comparisons between them; each comparison
// names its two benchmarks without the "/real_time" suffix that RatioReporter strips.
std::vector<Comparison> register_all() {
  std::vector<Comparison> comparisons;
  auto ms = benchmark::kMillisecond;
  for (Size size : kSizes) {
    const std::string n = size.name();
    benchmark::RegisterBenchmark(("png/pictavo/" + n).c_str(), ours, size, ImageFormat::png)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark(("png/libpng_level1/" + n).c_str(), libpng_level1, size)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark(("webp/pictavo/" + n).c_str(), ours, size, ImageFormat::webp)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark(("webp/libwebp_default_lossless/" + n).c_str(), libwebp_lossless, size, -1)
        ->Unit(ms)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("bmp/pictavo/" + n).c_str(), ours, size, ImageFormat::bmp)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark(("convert/bgrx_to_rgba/" + n).c_str(), convert, size)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark(("convert/memcpy/" + n).c_str(), memcpy_new_buffer,
                                 std::size_t{size.width} * size.height * 4)
        ->Unit(ms)
        ->UseRealTime();
    // The crop baseline copies only the cropped bytes, the amount crop_rgba produces.
    Size c = crop_size(size);
    benchmark::RegisterBenchmark(("crop/crop_rgba/" + n).c_str(), crop, size)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark(("crop/memcpy/" + n).c_str(), memcpy_new_buffer, std::size_t{c.width} * c.height * 4)
        ->Unit(ms)
        ->UseRealTime();

    // Each entry: label, our benchmark, its baseline, and the measure the reporter divides.
    comparisons.push_back(
        {"png speed vs libpng level 1 (" + n + ")", "png/pictavo/" + n, "png/libpng_level1/" + n, "speed"});
    comparisons.push_back(
        {"png size vs libpng level 1 (" + n + ")", "png/pictavo/" + n, "png/libpng_level1/" + n, "file_bytes"});
    comparisons.push_back({"webp speed vs default lossless (" + n + ")", "webp/pictavo/" + n,
                           "webp/libwebp_default_lossless/" + n, "speed"});
    comparisons.push_back({"webp size vs default lossless (" + n + ")", "webp/pictavo/" + n,
                           "webp/libwebp_default_lossless/" + n, "file_bytes"});
    comparisons.push_back(
        {"bgrx_to_rgba speed vs memcpy (" + n + ")", "convert/bgrx_to_rgba/" + n, "convert/memcpy/" + n, "speed"});
    comparisons.push_back(
        {"crop_rgba speed vs memcpy (" + n + ")", "crop/crop_rgba/" + n, "crop/memcpy/" + n, "speed"});
  }
  // The lossless levels one by one, for the choice of level.
  for (int level : {0, 1, 2, 3}) {
    // Only at 1920x1080 and with no comparison: these show in the table alone.
    benchmark::RegisterBenchmark(("webp_level/" + std::to_string(level) + "/1920x1080").c_str(), libwebp_lossless,
                                 Size{1920, 1080}, level)
        ->Unit(ms)
        ->UseRealTime();
  }
  return comparisons;
}

}  // namespace
}  // namespace pictavo::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The reporter gets the comparisons at once and must be passed to the run so it sees every run.
  pictavo::bench::RatioReporter reporter(pictavo::bench::register_all());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
