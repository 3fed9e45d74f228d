// FormatNumber and ComposeDirName on any number, count, placement and texts.

#include "series/Naming.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::int32_t TakeInt32(const std::uint8_t*& data, std::size_t& size) {
    std::uint32_t value = 0;
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return static_cast<std::int32_t>(value);
}

// The zeros the minimum-width rule puts in front of the decimal text.
std::size_t Zeros(std::int32_t number, std::int32_t digits) {
    if (digits == 2) {
        return number < 10 ? 1 : 0;
    }
    if (digits == 3) {
        return number < 10 ? 2 : (number < 100 ? 1 : 0);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int32_t number = TakeInt32(data, size);
    std::int32_t digits = TakeInt32(data, size);
    std::int32_t placement = TakeInt32(data, size);
    // Mostly the values the window gives, sometimes anything.
    if (digits >= 0) {
        digits %= 5;
    }
    if (placement >= 0) {
        placement %= 3;
    }
    const std::size_t split = size == 0 ? 0 : data[0] % size;
    const std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view baseName = rest.substr(0, split);
    const std::string_view extension = rest.substr(split);

    const series::NumberText text = series::FormatNumber(number, digits);
    const std::string_view view = text.view();
    Check(!view.empty() && view.size() <= 3);
    const std::string padded = std::string(Zeros(number, digits), '0') + std::to_string(number);
    Check(view == std::string_view(padded).substr(0, 3));
    if (number >= 0 && number <= 999 && digits >= 0 && digits <= 3) {
        Check(view == padded);
    }

    const std::string name = series::ComposeDirName(baseName, text, extension, placement);
    std::string expected(baseName);
    if (placement == 1) {
        expected.append(".").append(extension).append(view);
    } else {
        expected.append(view);
        if (!extension.empty()) {
            expected.append(".").append(extension);
        }
    }
    Check(name == expected);
    return 0;
}
