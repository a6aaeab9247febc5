/*
 * Paints a desktop-like RGBA test picture whose content depends only on its size: a gradient
 * wallpaper, a task bar, two window panels with lines of stroke "text", and a grainy photo.
 * Painter does every write, clipping pixels outside the picture, so shapes may run past its edges.
 * next() is a linear congruential generator started from a fixed seed, so the same size always
 * gives the same bytes, and both text and grain draw from the one seed in paint order.
 */
#include "screenshot_image.h"

#include <cmath>

namespace pictavo::bench {
namespace {

struct Painter {
  RgbaImage& image;
  void pixel(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Writes outside the picture are dropped, so fill may be given areas that cross the edge.
    if (x >= image.width || y >= image.height) return;
    std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  }
  void fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g,
            std::uint8_t b) {
    for (std::uint32_t y = y0; y < y0 + h; ++y)
      for (std::uint32_t x = x0; x < x0 + w; ++x) pixel(x, y, r, g, b);
  }
};

std::uint32_t next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  // The low bits of this generator repeat after few steps, so only the upper 24 are used.
  return state >> 8;
}

}  // namespace

RgbaImage screenshot_image(std::uint32_t width, std::uint32_t height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  Painter paint{image};
  std::uint32_t seed = 12345;
  // Wallpaper: a diagonal gradient.
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      paint.pixel(x, y, static_cast<std::uint8_t>(20 + 60 * x / width), static_cast<std::uint8_t>(40 + 80 * y / height),
                  static_cast<std::uint8_t>(90 + 100 * (x + y) / (width + height)));
  // Task bar.
  paint.fill(0, height - height / 27, width, height / 27, 32, 34, 40);
  // Windows: panels with a title bar, a side bar and text lines.
  const std::uint32_t s = width / 1920 ? width / 1920 : 1;
  struct Win {
    std::uint32_t x, y, w, h;
  };
  const Win windows[] = {{width / 20, height / 12, width / 2, height * 2 / 3},
                         {width * 2 / 5, height / 5, width / 2, height / 2}};
  for (const Win& w : windows) {
    paint.fill(w.x, w.y, w.w, w.h, 250, 250, 252);
    // The title bar is 32 * s pixels tall; s is 1 at 1920 wide and 2 at 3840, so the window
    // details scale with the picture.
    paint.fill(w.x, w.y, w.w, 32 * s, 45, 48, 56);
    paint.fill(w.x, w.y + 32 * s, w.w / 5, w.h - 32 * s, 236, 238, 242);
    // Text lines are 22 * s apart and stop when a 14 * s tall line would no longer fit inside the
    // window.
    for (std::uint32_t line = w.y + 48 * s; line + 14 * s < w.y + w.h; line += 22 * s) {
      std::uint32_t x = w.x + w.w / 5 + 16 * s;
      // A random right margin of up to a third of the window width makes each line end at a
      // different place.
      const std::uint32_t end = w.x + w.w - 16 * s - next(seed) % (w.w / 3);
      while (x < end) {
        // A "word": glyph-like vertical and horizontal strokes.
        std::uint32_t letters = 2 + next(seed) % 8;
        for (std::uint32_t l = 0; l < letters && x < end; ++l) {
          std::uint32_t shape = next(seed);
          // Bit 0 of shape picks a tall or a short stem, and bits 1 to 3 add a crossbar, a second
          // stem and a grey dot.
          std::uint32_t top = line + (shape & 1 ? 0 : 4 * s);
          paint.fill(x, top, s, line + 14 * s - top, 30, 30, 36);
          if (shape & 2) paint.fill(x, line + 7 * s, 5 * s, s, 30, 30, 36);
          if (shape & 4) paint.fill(x + 5 * s, line + 4 * s, s, 10 * s, 30, 30, 36);
          if (shape & 8) paint.pixel(x + 2 * s, line + 13 * s, 120, 120, 130);  // anti-aliasing
          x += 8 * s;
        }
        x += 6 * s;
      }
    }
  }
  // A photo in the second window: smooth shading plus grain.
  const Win photo{width * 11 / 20, height * 3 / 10, width / 3, height / 3};
  for (std::uint32_t y = photo.y; y < photo.y + photo.h; ++y)
    for (std::uint32_t x = photo.x; x < photo.x + photo.w; ++x) {
      // u and v run from 0 to just under 1 across the photo.
      float u = float(x - photo.x) / float(photo.w), v = float(y - photo.y) / float(photo.h);
      float base = 120 + 80 * std::sin(u * 9.0f) * std::cos(v * 7.0f);
      // Each channel draws its own grain from -8 to 8, so neighbouring pixels rarely repeat, as in
      // a photo.
      auto grain = [&] { return static_cast<int>(next(seed) % 17) - 8; };
      // Keeps each channel in 0 to 255 before narrowing to a byte.
      auto clamp = [](float c) { return static_cast<std::uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c); };
      paint.pixel(x, y, clamp(base + 40 * v + float(grain())), clamp(base * 0.8f + float(grain())),
                  clamp(200 - base * 0.5f + float(grain())));
    }
  return image;
}

}  // namespace pictavo::bench
