/*
 * Holds the application icon design. A fixed 16 x 16 grid of letters makes the window icon, and a
 * geometric rule reproduces the same letters at larger sizes by sampling each pixel centre in
 * design units. colour_of turns a letter into its colour through kLetters. icon_palette lists
 * transparent first and then each kLetters colour, 14 entries in all, so every letter fits the
 * 16-colour bitmaps.
 */
#include <cmath>

#include "icons/icon_files.h"
#include "icons/painted_icons.h"

namespace pictavo {
namespace {

// The shades of the rounded square, from its darkest middle (a) to its rim (j), then the marks.
struct Letter {
  char letter;
  IconColour colour;
};
// Thirteen entries; a letter missing from this table paints as transparent.
constexpr Letter kLetters[] = {
    {'a', {0x20, 0x22, 0x2a, 255}}, {'b', {0x20, 0x22, 0x2b, 255}}, {'c', {0x21, 0x23, 0x2c, 255}},
    {'d', {0x21, 0x23, 0x2d, 255}}, {'e', {0x21, 0x23, 0x2e, 255}}, {'f', {0x22, 0x24, 0x2f, 255}},
    {'g', {0x22, 0x24, 0x30, 255}}, {'h', {0x22, 0x24, 0x31, 255}}, {'i', {0x23, 0x25, 0x32, 255}},
    {'j', {0x23, 0x25, 0x33, 255}}, {'R', {0xff, 0x3a, 0x34, 255}}, {'W', {0xf4, 0xf4, 0xf0, 255}},
    {'Y', {0xf1, 0xd0, 0x6c, 255}},
};

// Each row is 16 letters, top row first; '.' is not in kLetters and so is transparent.
constexpr const char* kRows[16] = {
    "..jihhgggghhij..", ".jihgffffffghij.", "jihgfeeddeefghij", "ihgRRRccccRRRghi",
    "hgfRRRbbbbRRRfgh", "hfeRRbaWWabRRefh", "gfecbaWYYWabcefg", "gfdcbWYYYYWbcdfg",
    "gfdcbWYYYYWbcdfg", "gfecbaWYYWabcefg", "hfeRRbaWWabRRefh", "hgfRRRbbbbRRRfgh",
    "ihgRRRccccRRRghi", "jihgfeeddeefghij", ".jihgffffffghij.", "..jihhgggghhij..",
};

IconColour colour_of(char letter) {
  for (const Letter& l : kLetters)
    if (l.letter == letter) return l.colour;
  return {0, 0, 0, 0};
}

// No bounds check; window_icon and app_icon only pass coordinates inside the picture.
void put(RgbaImage& picture, std::uint32_t x, std::uint32_t y, IconColour colour) {
  std::uint8_t* p = &picture.pixels[(std::size_t{y} * picture.width + x) * 4];
  for (std::size_t i = 0; i < 4; ++i) p[i] = colour[i];
}

// The letter at a point given in units of the 16-pixel design (0 to 16 each way).
char design_letter(float u, float v) {
  // cu and cv measure from the sample point to the nearest edge, so all four corners share one
  // test.
  float cu = std::fmin(u, 16.0f - u), cv = std::fmin(v, 16.0f - v);
  const float r = 3.5f;
  // The same corner-arc test as the tray icon, with radius 3.5; points outside the arc are
  // transparent.
  if (cu < r && cv < r && (r - cu) * (r - cu) + (r - cv) * (r - cv) > r * r) return '.';
  // Red L marks: 2 units thick, 3 long, 3 units in from each corner.
  bool mark = (cu >= 3 && cu < 6 && cv >= 3 && cv < 5) || (cu >= 3 && cu < 5 && cv >= 3 && cv < 6);
  if (mark) return 'R';
  float d = std::hypot(u - 8.0f, v - 8.0f);
  if (d < 1.9f) return 'Y';
  if (d <= 2.6f) return 'W';
  // For example, d = 5 gives floor(2.5 * 1.25) = 3, the letter 'd'; results are clamped to 'a'
  // through 'j'.
  float shade = std::floor((d - 2.5f) * 1.25f);
  int index = shade < 0 ? 0 : (shade > 9 ? 9 : static_cast<int>(shade));
  return static_cast<char>('a' + index);
}

}  // namespace

RgbaImage window_icon() {
  RgbaImage icon{16, 16, std::vector<std::uint8_t>(std::size_t{16} * 16 * 4, 0)};
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x) put(icon, x, y, colour_of(kRows[y][x]));
  return icon;
}

RgbaImage app_icon(std::uint32_t size) {
  // Any size up to 16, 0 included, returns the hand-drawn 16 x 16 grid, not an image of the size
  // asked for.
  if (size <= 16) return window_icon();
  RgbaImage icon{size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4, 0)};
  // Pixels per design unit: at size 32 the unit is 2, so pixel 5 samples u = 5.5 / 2 = 2.75.
  const float unit = static_cast<float>(size) / 16.0f;
  for (std::uint32_t y = 0; y < size; ++y)
    for (std::uint32_t x = 0; x < size; ++x)
      put(icon, x, y,
          colour_of(design_letter((static_cast<float>(x) + 0.5f) / unit, (static_cast<float>(y) + 0.5f) / unit)));
  return icon;
}

std::vector<IconColour> icon_palette() {
  // Transparent takes index 0, the index sixteen_colour_bitmap uses for unmatched pixels.
  std::vector<IconColour> palette = {{0, 0, 0, 0}};
  for (const Letter& l : kLetters) palette.push_back(l.colour);
  return palette;
}

}  // namespace pictavo
