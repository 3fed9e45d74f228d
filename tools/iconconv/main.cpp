// iconconv: turns the program's XPM icon images into PNG and Windows icon files.
//   iconconv IN.xpm OUT.png
//   iconconv --ico OUT.ico IN.xpm [IN.xpm...]

#include "Ico.h"
#include "Png.h"
#include "Xpm.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw iconconv::Error("cannot open " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw iconconv::Error("cannot read " + path);
    return text;
}

iconconv::Image ReadXpmFile(const std::string& path) {
    try {
        return iconconv::ReadXpm(ReadFile(path));
    } catch (const iconconv::Error& e) {
        throw iconconv::Error(path + ": " + e.what());
    }
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw iconconv::Error("cannot write " + path);
}

int Usage() {
    std::fputs("usage: iconconv IN.xpm OUT.png\n"
               "       iconconv --ico OUT.ico IN.xpm [IN.xpm...]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 3 && args[0] == "--ico") {
            std::vector<iconconv::Image> images;
            for (std::size_t i = 2; i < args.size(); ++i)
                images.push_back(ReadXpmFile(args[i]));
            WriteFile(args[1], iconconv::EncodeIco(images));
        } else if (args.size() == 2 && args[0].rfind("--", 0) != 0) {
            WriteFile(args[1], iconconv::EncodePng(ReadXpmFile(args[0])));
        } else {
            return Usage();
        }
    } catch (const iconconv::Error& e) {
        std::fprintf(stderr, "iconconv: %s\n", e.what());
        return 1;
    }
    return 0;
}
