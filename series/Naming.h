#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace series {

// The text of one number of a series: at most three characters, never empty.
class NumberText {
public:
    NumberText() = default;
    explicit NumberText(std::string_view text); // keeps the first three characters
    std::string_view view() const { return {chars_, length_}; }
    friend bool operator==(const NumberText&, const NumberText&) = default;

private:
    char chars_[3] = {};
    std::uint8_t length_ = 0;
};

NumberText FormatNumber(std::int32_t number, std::int32_t digits);

std::string ComposeDirName(std::string_view baseName, const NumberText& number,
                           std::string_view extension, std::int32_t placement);

} // namespace series
