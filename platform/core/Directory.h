#pragma once

#include <string>

namespace platform {

// Creates exactly the directory the path names (never a parent), with default access
// rights. False when it was not created, for whatever reason.
bool MakeDirectory(const std::string& path);

// MakeDirectory for many paths in one base directory, which is looked up once instead of
// once a path: a path that is the base followed by a name is created by that name relative
// to the base. The outcome for every path is the one MakeDirectory gives; a base that
// cannot be opened (missing, not a directory, too long) leaves every path to MakeDirectory.
// Windows creates every path by its full text, and refuses a name it would not keep
// (WindowsNames.h).
class DirectoryMaker {
public:
    explicit DirectoryMaker(std::string baseDir); // empty, or ends with the separator
    ~DirectoryMaker();
    DirectoryMaker(const DirectoryMaker&) = delete;
    DirectoryMaker& operator=(const DirectoryMaker&) = delete;

    bool operator()(const std::string& path) const;

private:
    std::string baseDir_;
#ifndef _WIN32
    int baseFd_ = -1;
#endif
};

} // namespace platform
