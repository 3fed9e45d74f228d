#pragma once

#include "Image.h"

#include <cstdint>
#include <vector>

namespace iconconv {

// A Windows icon file holding the images in the order given, each as a 32-bit BGRA
// bitmap with its 1-bit mask (transparent where alpha is 0), which every Windows
// version since XP and every resource compiler reads. Sides up to 256 pixels.
std::vector<std::uint8_t> EncodeIco(const std::vector<Image>& images);

} // namespace iconconv
