#pragma once
// The program's icon files, built from the painted design.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"
#include "icons/painted_icons.h"

namespace pictavo {

// Transparent first, then every colour the design uses (at most 16).
std::vector<IconColour> icon_palette();

inline constexpr std::uint32_t kIcoSizes[] = {16, 24, 32, 48, 64, 128, 256};

// An .ico image: sizes up to 64 as 16-colour bitmaps with a transparency mask, 128 and 256 as PNG.
Result<std::vector<std::uint8_t>> ico_file_bytes(const std::filesystem::path& scratch_folder);

// Writes icon.png (256 x 256) and icon.ico into the folder.
Status write_icon_files(const std::filesystem::path& folder);

}  // namespace pictavo
