#pragma once

#include <string>
#include <vector>

namespace series {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The last argument names the base directory; the separator is appended when missing.
// args are the command-line arguments after the program path.
std::string BaseDirFromArgs(const std::vector<std::string>& args, char separator = kPathSeparator);

} // namespace series
