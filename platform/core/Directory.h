#pragma once

#include <string>

namespace platform {

// Creates exactly the directory the path names (never a parent), with default access
// rights, by the path's full text: each call looks the path up anew, so a series follows
// its base directory wherever that path leads at the time. False when it was not
// created, for whatever reason.
bool MakeDirectory(const std::string& path);

// MakeDirectory for the paths of one base directory: BaseDir followed by a name, each by
// its full text. On Windows a name that Windows would create under another name or take for
// a device is refused first (WindowsNames.h); only the part below the base is judged, since
// the base may hold "C:", and a path outside the base by its last component.
class DirectoryMaker {
public:
    explicit DirectoryMaker(std::string baseDir); // empty, or ends with the separator

    bool operator()(const std::string& path) const;

private:
    [[maybe_unused]] std::string baseDir_;
};

} // namespace platform
