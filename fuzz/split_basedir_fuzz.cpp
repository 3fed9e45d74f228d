// The command-line splitter feeding the base-directory rule, on any text.

#include "platform/core/CommandLine.h"
#include "series/BaseDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckBaseDir(const std::vector<std::string>& args, char separator) {
    const std::string baseDir = series::BaseDirFromArgs(args, separator);
    if (args.empty()) {
        Check(baseDir.empty());
        return;
    }
    const std::string& last = args.back();
    Check(!baseDir.empty() && baseDir.back() == separator);
    // The last argument, taken whole, with at most one separator added.
    Check(baseDir.compare(0, last.size(), last) == 0);
    Check(baseDir.size() == last.size() + (last.back() == separator ? 0 : 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's buffer is exactly `size` bytes, so any read past the text is caught.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> split = platform::SplitCommandLine(text);

    std::size_t total = 0;
    for (const std::string& arg : split) {
        Check(!arg.empty());
        // Quotes are always dropped, and a NUL ends the text.
        Check(arg.find('"') == std::string::npos);
        Check(arg.find('\0') == std::string::npos);
        total += arg.size();
    }
    Check(total <= size);

    // Quoting every argument and splitting again gives the same list back.
    std::string rejoined;
    for (const std::string& arg : split) {
        rejoined += " \"" + arg + "\"";
    }
    Check(platform::SplitCommandLine(rejoined) == split);

    std::vector<std::string> args(split.begin() + (split.empty() ? 0 : 1), split.end());
    CheckBaseDir(args, '\\');
    CheckBaseDir(args, '/');
    return 0;
}
