#pragma once

#include "Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace iconconv {

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
std::uint32_t Adler32(std::span<const std::uint8_t> data);

// An 8-bit RGBA PNG. The zlib stream uses stored (uncompressed) deflate blocks: icons
// are small, and it needs no compression library.
std::vector<std::uint8_t> EncodePng(const Image& image);

} // namespace iconconv
