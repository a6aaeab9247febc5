#include "capture/preview_backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pictavo {

namespace {

// The page's stage, in page pixels: the title bar and the tool row above it, the export panel
// and the stage's rule right of it, the viewport's inner margin, the picture's border and the
// room fitImage leaves around the picture.
constexpr double kTitleBar = 52;
constexpr double kToolRow = 48;
constexpr double kPanel = 314;
constexpr double kStageRule = 1;
constexpr double kPadding = 34;
constexpr double kBorder = 1;
constexpr double kRoomMargin = 70;
// The viewport's colour under its checkerboard.
constexpr std::uint8_t kStage[4] = {0x19, 0x1a, 0x1d, 0xff};

std::int32_t physical(double page_pixels, double scale) {
  return static_cast<std::int32_t>(std::lround(page_pixels * scale));
}

// Each target pixel is the mean of the source pixels it covers.
void shrink_into(const RgbaImage& source, RgbaImage& target, const PictureRect& rect) {
  const std::size_t w = source.width, h = source.height;
  const std::size_t dw = static_cast<std::size_t>(rect.width), dh = static_cast<std::size_t>(rect.height);
  std::vector<std::size_t> column_start(dw + 1);
  for (std::size_t x = 0; x <= dw; ++x) column_start[x] = x * w / dw;
  std::vector<std::uint32_t> sums(dw * 4);
  for (std::size_t y = 0; y < dh; ++y) {
    const std::size_t first = y * h / dh;
    const std::size_t end = std::max(first + 1, (y + 1) * h / dh);
    std::fill(sums.begin(), sums.end(), 0U);
    for (std::size_t row = first; row < end; ++row) {
      const std::uint8_t* line = source.pixels.data() + row * w * 4;
      for (std::size_t x = 0; x < dw; ++x) {
        const std::size_t to = std::max(column_start[x] + 1, column_start[x + 1]);
        for (std::size_t from = column_start[x]; from < to; ++from) {
          for (std::size_t c = 0; c < 4; ++c) sums[x * 4 + c] += line[from * 4 + c];
        }
      }
    }
    std::uint8_t* out =
        target.pixels.data() +
        ((static_cast<std::size_t>(rect.top) + y) * target.width + static_cast<std::size_t>(rect.left)) * 4;
    for (std::size_t x = 0; x < dw; ++x) {
      const std::size_t count = (end - first) * (std::max(column_start[x] + 1, column_start[x + 1]) - column_start[x]);
      for (std::size_t c = 0; c < 4; ++c) {
        out[x * 4 + c] = static_cast<std::uint8_t>((sums[x * 4 + c] + count / 2) / count);
      }
    }
  }
}

}  // namespace

PictureRect fitted_picture(std::uint32_t width, std::uint32_t height, double scale) {
  const double s = std::max(1.0, scale);
  const double viewport_width = kPreviewSize.width - kPanel - kStageRule;
  const double viewport_height = kPreviewSize.height - kTitleBar - kToolRow;
  const double ratio =
      std::min((viewport_width - kRoomMargin) / (width / s), (viewport_height - kRoomMargin) / (height / s));
  const double percent = std::max(10.0, std::min(100.0, std::floor(100 * ratio)));
  const double picture_width = width * percent / 100 / s;
  const double picture_height = picture_width * height / width;
  // Auto margins centre the bordered picture in the viewport's inner box while it fits.
  const double inner_width = viewport_width - 2 * kPadding;
  const double inner_height = viewport_height - 2 * kPadding;
  const double left = kPadding + std::max(0.0, (inner_width - picture_width - 2 * kBorder) / 2) + kBorder;
  const double top =
      kTitleBar + kToolRow + kPadding + std::max(0.0, (inner_height - picture_height - 2 * kBorder) / 2) + kBorder;
  // The page's pixels snap each edge to the nearest physical pixel.
  const std::int32_t x = physical(left, s), y = physical(top, s);
  return {x, y, physical(left + picture_width, s) - x, physical(top + picture_height, s) - y};
}

RgbaImage preview_backdrop(const RgbaImage& image, double scale) {
  const double s = std::max(1.0, scale);
  RgbaImage backdrop;
  backdrop.width = static_cast<std::uint32_t>(physical(kPreviewSize.width, s));
  backdrop.height = static_cast<std::uint32_t>(physical(kPreviewSize.height, s));
  backdrop.pixels.resize(std::size_t{backdrop.width} * backdrop.height * 4);
  for (std::size_t at = 0; at < backdrop.pixels.size(); at += 4) std::copy(kStage, kStage + 4, &backdrop.pixels[at]);
  if (image.width == 0 || image.height == 0 || image.pixels.size() < std::size_t{image.width} * image.height * 4)
    return backdrop;
  const PictureRect rect = fitted_picture(image.width, image.height, s);
  // A picture too large for the window even at the smallest zoom is the page's alone to show.
  if (rect.width <= 0 || rect.height <= 0 || rect.left + rect.width > static_cast<std::int32_t>(backdrop.width) ||
      rect.top + rect.height > static_cast<std::int32_t>(backdrop.height))
    return backdrop;
  shrink_into(image, backdrop, rect);
  return backdrop;
}

}  // namespace pictavo
