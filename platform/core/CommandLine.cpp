#include "platform/core/CommandLine.h"

#include "platform/core/Win32.h"

namespace platform {

namespace {

// Codes 1..32 separate arguments; bytes 128..255 are ordinary characters.
bool IsSeparator(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    // The process's command line is a zero-terminated text: a NUL ends it here as well.
    if (const auto nul = commandLine.find('\0'); nul != std::string_view::npos) {
        commandLine = commandLine.substr(0, nul);
    }
    const std::size_t size = commandLine.size();
    std::vector<std::string> args;
    std::size_t i = 0;
    for (;;) {
        // Separators and empty quote pairs before an argument are skipped alike.
        for (;;) {
            if (i < size && IsSeparator(commandLine[i])) {
                ++i;
            } else if (i + 1 < size && commandLine[i] == '"' && commandLine[i + 1] == '"') {
                i += 2;
            } else {
                break;
            }
        }
        if (i == size) {
            break;
        }
        std::string arg;
        while (i < size && !IsSeparator(commandLine[i])) {
            if (commandLine[i] == '"') {
                // A quoted stretch runs to the next quote or to the end; no escapes, so a
                // backslash right before the closing quote stays in the argument.
                const std::size_t open = i + 1;
                std::size_t close = commandLine.find('"', open);
                if (close == std::string_view::npos) {
                    close = size;
                }
                arg.append(commandLine.substr(open, close - open));
                i = close == size ? size : close + 1;
            } else {
                arg.push_back(commandLine[i]);
                ++i;
            }
        }
        // Only a lone quote at the very end gets here with nothing in it.
        if (!arg.empty()) {
            args.push_back(std::move(arg));
        }
    }
    return args;
}

std::vector<std::string> ArgumentList(int argc, const char* const* argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    args = SplitCommandLine(GetCommandLineA());
    if (!args.empty()) {
        args.erase(args.begin());
    }
#else
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && argv[i][0] != '\0') {
            args.emplace_back(argv[i]);
        }
    }
#endif
    return args;
}

} // namespace platform
