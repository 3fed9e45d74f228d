#pragma once

#include <string>
#include <string_view>

namespace platform {

// The application title, held for the application's own window; reads back at most
// 255 characters.
void SetApplicationTitle(std::string_view title);
std::string ApplicationTitle();

// Posts the quit request and returns at once; the message loop ends when it takes it.
void Terminate();

} // namespace platform
