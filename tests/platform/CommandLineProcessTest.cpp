// The command line the way Windows hands it over: a real child process is started with
// CreateProcessA and splits what GetCommandLineA gives it back.
#include "platform/core/CommandLine.h"

#include "platform/core/Win32.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

std::string ChildPath() {
    char self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    return path.substr(0, path.find_last_of('\\') + 1) + "print_args.exe";
}

// Starts the child with "<child> " + tail as its whole command line; returns its lines.
Args RunChild(const std::string& tail) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return {};
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string line(1, '"');
    line.append(ChildPath()).append("\" ").append(tail);
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "CreateProcessA failed: " << GetLastError();
        return {};
    }
    std::string out;
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        out.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);

    Args args;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        std::string row = out.substr(at, end - at);
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        if (row.size() < 2 || row.front() != '[' || row.back() != ']') {
            ADD_FAILURE() << "unexpected output line [" << row << "]";
            return {};
        }
        args.push_back(row.substr(1, row.size() - 2));
        at = end + 1;
    }
    return args;
}

struct ProcessCase {
    const char* name;
    std::string tail;
    Args expected;
};

void PrintTo(const ProcessCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineProcessTest : public testing::TestWithParam<ProcessCase> {};

TEST_P(CommandLineProcessTest, ChildSeesWhatTheSplitterReads) {
    EXPECT_EQ(RunChild(GetParam().tail), GetParam().expected);
}

const ProcessCase kProcessCases[] = {
    {"Plain", R"(C:\Music)", {R"(C:\Music)"}},
    {"QuotedWithSpaces", R"("C:\My Music" x)", {R"(C:\My Music)", "x"}},
    {"BackslashBeforeQuoteStays", R"("C:\My Music\" next)", {R"(C:\My Music\)", "next"}},
    {"TrailingBackslash", R"(C:\Data\)", {R"(C:\Data\)"}},
    {"EmptyPairsDropped", R"("" a "" "")", {"a"}},
    {"BackslashQuoteIsNoEscape", R"(a\"b c)", {R"(a\b c)"}},
    {"Tabs", "a\tb\t\t\"c\td\"", {"a", "b", "c\td"}},
    {"UnclosedQuoteRunsToEnd", R"("open end)", {"open end"}},
    {"Nothing", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandLineProcessTest, testing::ValuesIn(kProcessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the UTF-8 code page from the manifest, a name outside the legacy code page comes
// through the 8-bit command line whole.
TEST(CommandLineProcess, NonAsciiArgumentArrivesWhole) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    const std::string name = "\xc3\xa9t\xc3\xa9 \xd0\xb4\xd0\xb8\xd1\x81\xd0\xba \xe2\x82\xac";
    EXPECT_EQ(RunChild("\"" + name + "\""), Args{name});
}

} // namespace
