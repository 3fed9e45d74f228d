#include "platform/core/Directory.h"

#ifdef _WIN32
#include "platform/core/Win32.h"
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

} // namespace platform
