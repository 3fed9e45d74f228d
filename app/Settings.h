#pragma once

#include <string_view>

namespace app {

// Where users write to; the contact label shows it and opens a mail to it.
inline constexpr std::string_view ContactAddress = "tallyfold@example.org";
// The one-line credit above it.
inline constexpr std::string_view CreditText = "Tallyfold, free and simple";

inline constexpr std::string_view ApplicationTitleText = "Tallyfold v.1.0";

} // namespace app
