#pragma once
// Texts that pages, settings and JSON carry are UTF-8; a path holds the platform's own form of
// a name (narrow on Linux, wide on Windows). These two are the only crossings between them.
#include <filesystem>
#include <string>
#include <string_view>

namespace pictavo {

std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace pictavo
