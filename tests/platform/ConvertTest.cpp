#include "platform/core/Convert.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(IntToStr, WritesMinusAndNoLeadingZeros) {
    EXPECT_EQ(platform::IntToStr(0), "0");
    EXPECT_EQ(platform::IntToStr(7), "7");
    EXPECT_EQ(platform::IntToStr(-42), "-42");
    EXPECT_EQ(platform::IntToStr(kMax), "2147483647");
    EXPECT_EQ(platform::IntToStr(kMin), "-2147483648");
}

struct Good {
    const char* name;
    const char* text;
    std::int32_t value;
};

class StrToIntConverts : public testing::TestWithParam<Good> {};

TEST_P(StrToIntConverts, ToItsValue) {
    EXPECT_EQ(platform::StrToInt(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntConverts,
    testing::Values(Good{"Zero", "0", 0}, Good{"LeadingZeros", "007", 7},
                    Good{"MinusZero", "-0", 0}, Good{"Negative", "-15", -15},
                    Good{"PlusSign", "+5", 5}, Good{"LargestValue", "2147483647", kMax},
                    Good{"SmallestValue", "-2147483648", kMin},
                    Good{"ZerosBeforeLargest", "0000000000002147483647", kMax}),
    [](const auto& info) { return std::string(info.param.name); });

struct Bad {
    const char* name;
    const char* text;
};

class StrToIntRejects : public testing::TestWithParam<Bad> {};

TEST_P(StrToIntRejects, WithTheConversionMessage) {
    const std::string text = GetParam().text;
    try {
        platform::StrToInt(text);
        FAIL() << "converted '" << text << "'";
    } catch (const platform::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRejects,
                         testing::Values(Bad{"Empty", ""}, Bad{"MinusAlone", "-"},
                                         Bad{"PlusAlone", "+"}, Bad{"LeadingBlank", " 5"},
                                         Bad{"TrailingBlank", "5 "}, Bad{"TrailingLetter", "12a"},
                                         Bad{"Hex", "0x10"}, Bad{"TwoSigns", "--1"},
                                         Bad{"OneAboveLargest", "2147483648"},
                                         Bad{"OneBelowSmallest", "-2147483649"},
                                         Bad{"FarTooLong", "123456789012345678901234567890"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
