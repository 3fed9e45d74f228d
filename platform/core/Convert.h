#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Base of the errors an event handler may raise; the default error handler shows
// what() followed by ".".
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

std::string IntToStr(std::int32_t value);

// Decimal text to a 32-bit signed integer; raises EConvertError with
// "'<text>' is not a valid integer value" when it cannot.
std::int32_t StrToInt(std::string_view text);

} // namespace platform
