#pragma once
// The tray icon, the tray menu's pictures and the program's window icon, painted in memory.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/rgba_image.h"

namespace pictavo {

using IconColour = std::array<std::uint8_t, 4>;  // red, green, blue, alpha

inline constexpr IconColour kIconDark = {34, 37, 43, 255};
inline constexpr IconColour kIconRed = {255, 58, 52, 255};
inline constexpr IconColour kIconYellow = {241, 208, 108, 255};
inline constexpr IconColour kIconLight = {244, 244, 240, 255};
inline constexpr IconColour kIconGrey = {150, 156, 165, 255};

// 32 x 32: gradient rounded square, red viewfinder corners, light ring, yellow dot.
RgbaImage paint_tray_icon();

// 16 x 16 for the menu entry with this id; an unknown id gives the dark rounded square alone.
RgbaImage paint_menu_icon(std::string_view id);

// On a 16 x 16 picture: rows 3 and 12 from x0 to x1 and columns x0 and x1 from row 3 to 12.
void draw_icon_frame(RgbaImage& picture, int x0, int x1, IconColour colour);

// The 16 x 16 default window icon.
RgbaImage window_icon();

// The same design at any size from 16 up (16 gives window_icon()).
RgbaImage app_icon(std::uint32_t size);

}  // namespace pictavo
