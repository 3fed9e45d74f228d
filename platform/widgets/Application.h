#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The application title, held for the application's own window; reads back at most
// 255 characters.
void SetApplicationTitle(std::string_view title);
std::string ApplicationTitle();

// The program's command-line arguments after the program path, kept from the start
// (QApplication takes its own options out of argv).
void SetArguments(std::vector<std::string> arguments);
const std::vector<std::string>& Arguments();

// Posts the quit request and returns at once; the message loop ends when it takes it.
void Terminate();

} // namespace platform
