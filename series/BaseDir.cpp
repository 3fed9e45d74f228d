#include "series/BaseDir.h"

namespace series {

std::string BaseDirFromArgs(const std::vector<std::string>& args, char separator) {
    std::string baseDir;
    for (const std::string& arg : args) {
        // The platform's list never holds an empty argument; should one arrive anyway it
        // is left out like the platform does, rather than turned into the root directory.
        if (arg.empty()) {
            continue;
        }
        baseDir = arg;
        if (baseDir.back() != separator) {
            baseDir.push_back(separator);
        }
    }
    return baseDir;
}

} // namespace series
