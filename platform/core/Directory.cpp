#include "platform/core/Directory.h"

#include <utility>

#ifdef _WIN32
#include "platform/core/Win32.h"
#include "platform/core/WindowsNames.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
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

#ifdef _WIN32
DirectoryMaker::DirectoryMaker(std::string baseDir) : baseDir_(std::move(baseDir)) {}

DirectoryMaker::~DirectoryMaker() = default;

bool DirectoryMaker::operator()(const std::string& path) const {
    // Windows would make some names under another name, or reach a device, and say yes: those
    // fail here. Only the name is judged, the base may hold "C:"; outside the base, the last
    // component.
    std::size_t name = baseDir_.size();
    if (path.compare(0, name, baseDir_) != 0) {
        const std::size_t separator = path.find_last_of("\\/");
        name = separator == std::string::npos ? 0 : separator + 1;
    }
    if (!WindowsKeepsName(std::string_view(path).substr(name))) {
        return false;
    }
    return MakeDirectory(path);
}
#else
DirectoryMaker::DirectoryMaker(std::string baseDir) : baseDir_(std::move(baseDir)) {
    // O_PATH reads and changes nothing; it follows a symlinked base as mkdir would.
    if (!baseDir_.empty() && Acceptable(baseDir_)) {
        baseFd_ = open(baseDir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
}

DirectoryMaker::~DirectoryMaker() {
    if (baseFd_ >= 0) {
        close(baseFd_);
    }
}

bool DirectoryMaker::operator()(const std::string& path) const {
    // A name that starts with a separator stays below the base only in the full path.
    if (baseFd_ >= 0 && path.size() > baseDir_.size() && path[baseDir_.size()] != '/' &&
        path.compare(0, baseDir_.size(), baseDir_) == 0) {
        // The base was checked when it was opened; a NUL in the name still refuses it.
        if (path.find('\0', baseDir_.size()) != std::string::npos) {
            return false;
        }
        return mkdirat(baseFd_, path.c_str() + baseDir_.size(), 0777) == 0;
    }
    return MakeDirectory(path);
}
#endif

} // namespace platform
