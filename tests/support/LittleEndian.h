#pragma once
// Reading the little-endian fields of a file format (the .ico directory, its bitmaps) from a
// byte container with at(): std::string or QByteArray.

#include <cstdint>

namespace testsupport {

// The SIZE-byte unsigned value at byte AT.
template <class Bytes, class Index>
std::uint32_t LittleEndian(const Bytes& bytes, Index at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

} // namespace testsupport
