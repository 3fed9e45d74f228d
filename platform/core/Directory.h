#pragma once

#include <string>

namespace platform {

// Creates exactly the directory the path names (never a parent), with default access
// rights, by the path's full text: each call looks the path up anew, so a series follows
// its base directory wherever that path leads at the time. False when it was not
// created, for whatever reason.
bool MakeDirectory(const std::string& path);

} // namespace platform
