#include "series/Naming.h"

#include <algorithm>
#include <charconv>

namespace series {

NumberText::NumberText(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), sizeof chars_));
    std::copy_n(text.data(), length_, chars_);
}

NumberText FormatNumber(std::int32_t number, std::int32_t digits) {
    // Room for "00" in front of the longest 32-bit decimal text, sign included.
    char buffer[2 + 11];
    char* const decimal = buffer + 2;
    const auto end = std::to_chars(decimal, buffer + sizeof buffer, number).ptr;

    char* begin = decimal;
    // Counts 0 and 1 pad nothing, and so does a count outside 0..3: the text is never empty
    // whatever count arrives.
    if (digits == 2 || digits == 3) {
        // The thresholds are signed: a negative number counts as narrow and gets zeros.
        const int zeros = number < 10 ? digits - 1 : (number < 100 ? digits - 2 : 0);
        for (int i = 0; i < zeros; ++i) {
            *--begin = '0';
        }
    }
    return NumberText(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

std::string ComposeDirName(std::string_view baseName, const NumberText& number,
                           std::string_view extension, std::int32_t placement) {
    const std::string_view numberText = number.view();
    std::string name;
    name.reserve(baseName.size() + numberText.size() + 1 + extension.size());
    name.append(baseName);
    if (placement == 1) {
        // The dot is written even for an empty extension: "disc.07".
        name.append(1, '.').append(extension).append(numberText);
    } else {
        // Any placement but 1 is taken as 0, the window's default item.
        name.append(numberText);
        if (!extension.empty()) {
            name.append(1, '.').append(extension);
        }
    }
    return name;
}

} // namespace series
