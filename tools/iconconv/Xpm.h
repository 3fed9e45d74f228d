#pragma once

#include "Image.h"

#include <string_view>

namespace iconconv {

// Reads an XPM image as written in C source (a static array of strings). Colours are
// "None" or #RGB / #RRGGBB; anything else is an Error, as is any malformed line.
Image ReadXpm(std::string_view source);

} // namespace iconconv
