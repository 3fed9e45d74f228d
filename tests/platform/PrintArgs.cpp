// Started by CommandLineProcessTest: prints the argument list it got from its own
// process command line, each argument between brackets on a line of its own.
#include "platform/core/CommandLine.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    for (const std::string& arg : platform::ArgumentList(argc, argv))
        std::printf("[%s]\n", arg.c_str());
    return 0;
}
