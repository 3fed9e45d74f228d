#include "platform/core/Directory.h"

#ifdef _WIN32
#include "platform/core/Win32.h"
#include "platform/core/WindowsNames.h"
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace platform {

namespace {

// The system would stop reading at a NUL and create a different directory than the one
// named, so such a path is refused whole.
bool Acceptable(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

} // namespace

bool MakeDirectory(const std::string& path) {
    if (!Acceptable(path)) {
        return false;
    }
#ifdef _WIN32
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
#else
    return mkdir(path.c_str(), 0777) == 0;
#endif
}

DirectoryMaker::DirectoryMaker(std::string baseDir) : baseDir_(std::move(baseDir)) {}

bool DirectoryMaker::operator()(const std::string& path) const {
#ifdef _WIN32
    // Windows would make some names under another name, or reach a device, and say yes: those
    // fail here.
    std::size_t name = baseDir_.size();
    if (path.compare(0, name, baseDir_) != 0) {
        const std::size_t separator = path.find_last_of("\\/");
        name = separator == std::string::npos ? 0 : separator + 1;
    }
    if (!WindowsKeepsName(std::string_view(path).substr(name))) {
        return false;
    }
#endif
    return MakeDirectory(path);
}

} // namespace platform
