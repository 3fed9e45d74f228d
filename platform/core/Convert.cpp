#include "platform/core/Convert.h"

#include <limits>

namespace platform {

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
    const auto fail = [text]() -> EConvertError {
        std::string message = "'";
        message.append(text).append("' is not a valid integer value");
        return EConvertError(message);
    };

    // An optional sign, then one or more decimal digits; nothing else.
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    if (digits.empty())
        throw fail();

    // The magnitude is accumulated in 64 bits and checked at every digit, so that
    // -2147483648 converts and no run of digits can overflow.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            throw fail();
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            throw fail();
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace platform
