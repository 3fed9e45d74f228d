#include "platform/core/Directory.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX // a build may define it already
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace platform {

bool MakeDirectory(const std::string& path) {
    // The system would stop reading at a NUL and create a different directory than the one
    // named, so such a path is refused whole.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
#ifdef _WIN32
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
#else
    return mkdir(path.c_str(), 0777) == 0;
#endif
}

} // namespace platform
