#include <gtest/gtest.h>

#include <string>

#include "icons/painted_icons.h"

namespace pictavo {
namespace {

IconColour at(const RgbaImage& p, int x, int y) {
  const std::uint8_t* q = &p.pixels[(static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)) * 4];
  return {q[0], q[1], q[2], q[3]};
}
constexpr IconColour kClear = {0, 0, 0, 0};

int count(const RgbaImage& p, IconColour colour) {
  int n = 0;
  for (int y = 0; y < static_cast<int>(p.height); ++y)
    for (int x = 0; x < static_cast<int>(p.width); ++x) n += at(p, x, y) == colour;
  return n;
}

TEST(TrayIcon, PixelsOfTheDesign) {
  RgbaImage icon = paint_tray_icon();
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  const struct {
    int x, y;
    IconColour colour;
  } cases[] = {
      // clang-format off
      {0, 0, kClear}, {3, 0, kClear}, {31, 31, kClear}, {4, 0, {31, 33, 39, 255}},
      {7, 7, kIconRed}, {24, 24, kIconRed}, {16, 16, kIconYellow}, {15, 15, kIconYellow},
      {16, 11, kIconLight}, {20, 16, kIconLight}, {16, 12, {32, 34, 43, 255}},
      {27, 31, {34, 36, 48, 255}}, {12, 8, kIconRed}, {13, 8, {32, 34, 42, 255}},
      // clang-format on
  };
  for (auto c : cases) EXPECT_EQ(at(icon, c.x, c.y), c.colour) << c.x << "," << c.y;
}

const char* const kIds[] = {"open", "variable", "region", "window", "full", "color", "magnifier", "ruler", "quit"};

TEST(MenuIcons, EveryPictureIsTheDarkRoundedSquareUnderItsGlyph) {
  std::vector<std::string> ids(std::begin(kIds), std::end(kIds));
  ids.push_back("settings");
  ids.push_back("Quit");
  for (const std::string& id : ids) {
    RgbaImage icon = paint_menu_icon(id);
    ASSERT_EQ(icon.width, 16u);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {15, 15}, {14, 15}, {15, 14}, {15, 0}, {0, 15}})
      EXPECT_EQ(at(icon, x, y), kClear) << id << " " << x << "," << y;
    EXPECT_EQ(at(icon, 2, 0), kIconDark) << id;
    EXPECT_EQ(at(icon, 1, 1), kIconDark) << id;
    EXPECT_EQ(count(icon, kClear), 12) << id;
  }
  EXPECT_EQ(count(paint_menu_icon("settings"), kIconDark), 256 - 12);
}

TEST(MenuIcons, GlyphPixelCounts) {
  const struct {
    const char* id;
    IconColour colour;
    int pixels;
  } cases[] = {
      {"quit", kIconRed, 16},          {"open", kIconRed, 36},      {"open", kIconYellow, 16},
      {"variable", kIconRed, 28},      {"region", kIconYellow, 24}, {"region", kIconLight, 36 - 12},
      {"window", kIconLight, 40},      {"window", kIconGrey, 18},   {"window", kIconYellow, 2},
      {"full", kIconGrey, 48},         {"full", kIconLight, 20},    {"ruler", kIconRed, 13},
      {"ruler", kIconYellow, 72 - 13},
  };
  for (auto c : cases) EXPECT_EQ(count(paint_menu_icon(c.id), c.colour), c.pixels) << c.id;
  RgbaImage variable = paint_menu_icon("variable");
  for (int v : {7, 8}) {
    EXPECT_EQ(at(variable, v, 3), kIconDark);
    EXPECT_EQ(at(variable, 3, v), kIconDark);
  }
}

// Columns of each row that hold the colour, as "5-10" or "3-5,10-12".
std::string runs(const RgbaImage& p, int y, IconColour colour) {
  std::string out;
  for (int x = 0; x < 16; ++x) {
    if (at(p, x, y) != colour || (x > 0 && at(p, x - 1, y) == colour)) continue;
    int end = x;
    while (end + 1 < 16 && at(p, end + 1, y) == colour) ++end;
    if (!out.empty()) out += ",";
    out += std::to_string(x) + (end > x ? "-" + std::to_string(end) : "");
  }
  return out;
}

TEST(MenuIcons, RingGlyphRowsMatchTheirTable) {
  const struct {
    int row;
    const char *color_yellow, *color_light, *magnifier_light, *magnifier_yellow;
  } rows[] = {
      // clang-format off
      {3, "5-10", "", "5-8", ""},           {4, "4-11", "", "4-5,8-9", ""},
      {5, "3-5,10-12", "6-9", "3-4,9-10", ""}, {6, "3-4,11-12", "5,10", "3,10", ""},
      {7, "3-4,11-12", "5,7,10", "3,10", ""}, {8, "3-4,11-12", "5,10", "3-4,9-10", ""},
      {9, "3-4,11-12", "5,10", "4-5,8", "9-10"}, {10, "3-5,10-12", "6-9", "5-8", "10-11"},
      {11, "4-11", "", "", "11-12"},        {12, "5-10", "", "", "12-13"},
      // clang-format on
  };
  RgbaImage color = paint_menu_icon("color"), magnifier = paint_menu_icon("magnifier");
  for (auto r : rows) {
    EXPECT_EQ(runs(color, r.row, kIconYellow), r.color_yellow) << "row " << r.row;
    EXPECT_EQ(runs(color, r.row, kIconLight), r.color_light) << "row " << r.row;
    EXPECT_EQ(runs(magnifier, r.row, kIconLight), r.magnifier_light) << "row " << r.row;
    EXPECT_EQ(runs(magnifier, r.row, kIconYellow), r.magnifier_yellow) << "row " << r.row;
  }
  for (int y : {0, 1, 2, 13, 14, 15}) {
    EXPECT_EQ(runs(color, y, kIconYellow) + runs(color, y, kIconLight), "") << y;
    EXPECT_EQ(runs(magnifier, y, kIconYellow) + runs(magnifier, y, kIconLight), "") << y;
  }
  EXPECT_EQ(at(magnifier, 9, 9), kIconYellow);  // the handle is painted over the ring
}

TEST(IconFrame, SkipsPixelsOutsideThePicture) {
  RgbaImage picture{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0)};
  draw_icon_frame(picture, -2, 17, kIconRed);
  EXPECT_EQ(count(picture, kIconRed), 32);  // rows 3 and 12 across the whole width
  RgbaImage inner{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0)};
  draw_icon_frame(inner, 5, 5, kIconGrey);
  EXPECT_EQ(count(inner, kIconGrey), 10);  // one column, rows 3 to 12
}

TEST(WindowIcon, SixteenRowsOfItsLetterTable) {
  const char* rows[16] = {
      "..jihhgggghhij..", ".jihgffffffghij.", "jihgfeeddeefghij", "ihgRRRccccRRRghi",
      "hgfRRRbbbbRRRfgh", "hfeRRbaWWabRRefh", "gfecbaWYYWabcefg", "gfdcbWYYYYWbcdfg",
      "gfdcbWYYYYWbcdfg", "gfecbaWYYWabcefg", "hfeRRbaWWabRRefh", "hgfRRRbbbbRRRfgh",
      "ihgRRRccccRRRghi", "jihgfeeddeefghij", ".jihgffffffghij.", "..jihhgggghhij..",
  };
  auto colour = [](char letter) -> IconColour {
    switch (letter) {
      case 'a': return {0x20, 0x22, 0x2a, 255};
      case 'b': return {0x20, 0x22, 0x2b, 255};
      case 'c': return {0x21, 0x23, 0x2c, 255};
      case 'd': return {0x21, 0x23, 0x2d, 255};
      case 'e': return {0x21, 0x23, 0x2e, 255};
      case 'f': return {0x22, 0x24, 0x2f, 255};
      case 'g': return {0x22, 0x24, 0x30, 255};
      case 'h': return {0x22, 0x24, 0x31, 255};
      case 'i': return {0x23, 0x25, 0x32, 255};
      case 'j': return {0x23, 0x25, 0x33, 255};
      case 'R': return {0xff, 0x3a, 0x34, 255};
      case 'W': return {0xf4, 0xf4, 0xf0, 255};
      case 'Y': return {0xf1, 0xd0, 0x6c, 255};
      default: return {0, 0, 0, 0};
    }
  };
  RgbaImage icon = window_icon();
  ASSERT_EQ(icon.width, 16u);
  ASSERT_EQ(icon.height, 16u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(at(icon, x, y), colour(rows[y][x])) << x << "," << y;
}

}  // namespace
}  // namespace pictavo
