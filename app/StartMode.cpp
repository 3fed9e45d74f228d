#include "app/StartMode.h"

namespace app {

StartMode StartModeFromArgs(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return StartMode::Window;
    if (args[0] == "--help")
        return StartMode::Help;
    if (args[0] == "--version")
        return StartMode::Version;
    return StartMode::Window;
}

std::string HelpText() {
    return "Usage: tallyfold [DIRECTORY...]\n"
           "       tallyfold --help | --version\n"
           "\n"
           "Opens a window that creates a numbered series of empty directories inside the\n"
           "base directory: the last DIRECTORY given, or the current directory without one.\n"
           "Nothing that exists is removed, renamed or overwritten.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Either option counts only as the sole argument; a directory of that name can\n"
           "be given as ./--help. See tallyfold(1) for the keys.\n";
}

std::string VersionText() {
    return "Tallyfold " TALLYFOLD_VERSION "\n"
           "Copyright (c) The Tallyfold developers\n"
           "MIT licence: free to use, change and share; no warranty.\n";
}

} // namespace app
