#pragma once

#include <string>

namespace platform {

// Creates exactly the directory the path names (never a parent), with default access
// rights. False when it was not created, for whatever reason.
bool MakeDirectory(const std::string& path);

} // namespace platform
