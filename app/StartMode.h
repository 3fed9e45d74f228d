#pragma once

#include <string>
#include <vector>

namespace app {

enum class StartMode { Window, Help, Version };

// --help and --version count only as the one and only argument; anywhere else, or
// spelt ./--help, they name the base directory like any argument. args are the
// program's arguments after the program path.
StartMode StartModeFromArgs(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();

} // namespace app
