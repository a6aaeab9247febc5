/*
 * Paints the tray icon and the 16 x 16 menu pictures pixel by pixel into RGBA images. The helpers
 * share one convention: coordinates are pixel indices, and geometry is measured from pixel centres
 * (index + 0.5). put ignores any pixel outside the picture, so shapes may run past the edges.
 * Later writes overwrite earlier ones, so the drawing order decides which mark ends up on top.
 */
#include "icons/painted_icons.h"

#include <cmath>

namespace pictavo {
namespace {

// All bytes zero, so every pixel starts fully transparent.
RgbaImage blank(std::uint32_t size) { return {size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4, 0)}; }

void put(RgbaImage& picture, int x, int y, IconColour colour) {
  // Pixels outside the picture are dropped silently, which lets fill and ring clip at the border.
  if (x < 0 || y < 0 || x >= static_cast<int>(picture.width) || y >= static_cast<int>(picture.height)) return;
  std::uint8_t* p = &picture.pixels[(static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) * 4];
  for (int i = 0; i < 4; ++i) p[i] = colour[static_cast<std::size_t>(i)];
}

// Both bounds are inclusive; x0 > x1 or y0 > y1 paints nothing.
void fill(RgbaImage& picture, int x0, int x1, int y0, int y1, IconColour colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) put(picture, x, y, colour);
}

// cx and cy are distances from the pixel centre to the nearest edge. For n = 32 and r = 7, pixel
// (0,0) gives 6.5² * 2 = 84.5 > 49 and is outside, while pixel (2,2) gives 4.5² * 2 = 40.5 and is
// inside.
bool inside_rounded_square(int x, int y, int n, float r) {
  float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f, fn = static_cast<float>(n);
  float cx = std::fmin(fx, fn - fx), cy = std::fmin(fy, fn - fy);
  if (cx >= r || cy >= r) return true;
  return (r - cx) * (r - cx) + (r - cy) * (r - cy) <= r * r;
}

float distance(int x, int y, float px, float py) {
  float dx = static_cast<float>(x) + 0.5f - px, dy = static_cast<float>(y) + 0.5f - py;
  return std::sqrt(dx * dx + dy * dy);
}

template <class Paint>
void each_pixel(int n, Paint paint) {
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) paint(x, y);
}

}  // namespace

RgbaImage paint_tray_icon() {
  RgbaImage icon = blank(32);
  auto in_range = [](int v, int a, int b) { return v >= a && v <= b; };
  // The two stretches of each viewfinder corner along an edge row or column.
  auto arm = [&](int v) { return in_range(v, 7, 12) || in_range(v, 20, 25); };
  auto edge = [](int v) { return v == 7 || v == 8 || v == 23 || v == 24; };
  each_pixel(32, [&](int x, int y) {
    if (!inside_rounded_square(x, y, 32, 7.0f)) return;
    // s runs from 0 to 62, so red goes from 31 to 34, green from 33 to 36 and blue from 39 to 49
    // across the diagonal.
    int s = x + y;
    IconColour colour = {static_cast<std::uint8_t>(31 + s / 18), static_cast<std::uint8_t>(33 + s / 18),
                         static_cast<std::uint8_t>(39 + s / 6), 255};
    if ((edge(y) && arm(x)) || (edge(x) && arm(y))) colour = kIconRed;
    float d = distance(x, y, 16.0f, 16.0f);
    // The ring and the dot are drawn over the red corners; between radius 3.25 and 4 the gradient
    // shows through.
    if (d >= 4.0f && d <= 5.6f) {
      colour = kIconLight;
    } else if (d <= 3.25f) {
      colour = kIconYellow;
    }
    put(icon, x, y, colour);
  });
  return icon;
}

// Rows 3 and 12 are fixed, so the frame always spans those rows whatever x0 and x1 are.
void draw_icon_frame(RgbaImage& picture, int x0, int x1, IconColour colour) {
  for (int x = x0; x <= x1; ++x) {
    put(picture, x, 3, colour);
    put(picture, x, 12, colour);
  }
  for (int y = 3; y <= 12; ++y) {
    put(picture, x0, y, colour);
    put(picture, x1, y, colour);
  }
}

RgbaImage paint_menu_icon(std::string_view id) {
  RgbaImage icon = blank(16);
  each_pixel(16, [&](int x, int y) {
    // Every menu picture starts from this dark square, with corner radius 3.5.
    if (inside_rounded_square(x, y, 16, 3.5f)) put(icon, x, y, kIconDark);
  });
  // Paints every pixel whose centre lies between the two radii, both included.
  auto ring = [&](float cx, float cy, float from, float to, IconColour colour) {
    each_pixel(16, [&](int x, int y) {
      float d = distance(x, y, cx, cy);
      if (d >= from && d <= to) put(icon, x, y, colour);
    });
  };
  // Ids are matched exactly; any other id leaves the dark square alone.
  if (id == "open") {
    draw_icon_frame(icon, 3, 12, kIconRed);
    fill(icon, 6, 9, 6, 9, kIconYellow);
  } else if (id == "variable") {
    // Four-pixel bracket arms along rows and columns 3 and 12, leaving a gap in the middle of each
    // side.
    for (int line : {3, 12}) {
      fill(icon, 3, 6, line, line, kIconRed);
      fill(icon, 9, 12, line, line, kIconRed);
      fill(icon, line, line, 3, 6, kIconRed);
      fill(icon, line, line, 9, 12, kIconRed);
    }
  } else if (id == "region") {
    draw_icon_frame(icon, 3, 12, kIconLight);
    // 2 x 2 handles on rows 2 and 11, placed over the frame lines.
    for (int y : {2, 11})
      for (int x : {2, 6, 11}) fill(icon, x, x + 1, y, y + 1, kIconYellow);
  } else if (id == "window") {
    draw_icon_frame(icon, 2, 13, kIconLight);
    fill(icon, 3, 12, 4, 5, kIconGrey);
    put(icon, 4, 4, kIconYellow);
    put(icon, 5, 4, kIconYellow);
  } else if (id == "full") {
    fill(icon, 4, 11, 5, 10, kIconGrey);
    for (int line : {3, 12}) {
      fill(icon, 2, 4, line, line, kIconLight);
      fill(icon, 11, 13, line, line, kIconLight);
    }
    for (int column : {2, 13}) {
      fill(icon, column, column, 3, 5, kIconLight);
      fill(icon, column, column, 10, 12, kIconLight);
    }
  } else if (id == "color") {
    ring(8.0f, 8.0f, 3.4f, 5.4f, kIconYellow);
    // Painted after the yellow ring, so a pixel exactly at 3.4 ends up light; pixel (7,7) has its
    // centre 0.71 from the middle and gets a light dot of its own.
    ring(8.0f, 8.0f, 2.4f, 3.4f, kIconLight);
    put(icon, 7, 7, kIconLight);
  } else if (id == "magnifier") {
    ring(7.0f, 7.0f, 2.6f, 4.2f, kIconLight);
    // The handle steps down diagonally from the ring toward the corner.
    const int handle[][2] = {{9, 9}, {10, 9}, {10, 10}, {11, 10}, {11, 11}, {12, 11}, {12, 12}, {13, 12}};
    for (const auto& p : handle) put(icon, p[0], p[1], kIconYellow);
  } else if (id == "ruler") {
    fill(icon, 2, 13, 5, 10, kIconYellow);
    for (int x : {4, 7, 10}) fill(icon, x, x, 5, 7, kIconRed);
    fill(icon, 13, 13, 5, 8, kIconRed);
  } else if (id == "quit") {
    // Two 8-pixel diagonals that cross, forming an X.
    for (int k = 0; k <= 7; ++k) {
      put(icon, 4 + k, 4 + k, kIconRed);
      put(icon, 11 - k, 4 + k, kIconRed);
    }
  }
  return icon;
}

}  // namespace pictavo
