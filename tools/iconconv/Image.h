#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace iconconv {

// One pixel, straight (not premultiplied) alpha.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Rows top to bottom, pixels left to right.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What the tool reports for input it cannot read or output it cannot write.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace iconconv
