#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a Windows-style command line (program path first) into its arguments.
// No argument in the result is empty.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The program's arguments after the program path, none of them empty. On POSIX these are
// argv[1..argc-1]; on Windows the process's command line is split and argument 0 dropped.
// Call it with main's argc/argv before QApplication takes its own options out of them.
std::vector<std::string> ArgumentList(int argc, const char* const* argv);

} // namespace platform
