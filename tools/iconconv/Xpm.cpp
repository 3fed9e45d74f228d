#include "Xpm.h"

#include <cctype>
#include <map>
#include <sstream>

namespace iconconv {

namespace {

// The string literals of the source, in order, comments skipped.
std::vector<std::string> StringLiterals(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos)
                throw Error("unterminated comment");
            i = end + 2;
        } else if (s.compare(i, 2, "//") == 0) {
            const std::size_t end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if (s[i] == '"') {
            std::string text;
            ++i;
            while (i < s.size() && s[i] != '"') {
                if (s[i] == '\n')
                    throw Error("line break inside a string");
                if (s[i] == '\\' && i + 1 < s.size())
                    ++i; // \" and \\ stand for the character itself
                text += s[i++];
            }
            if (i == s.size())
                throw Error("unterminated string");
            ++i;
            out.push_back(std::move(text));
        } else {
            ++i;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

Rgba ParseColour(const std::string& value) {
    std::string lower;
    for (char c : value)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "none")
        return Rgba{0, 0, 0, 0};
    if (value.size() == 4 || value.size() == 7) {
        if (value[0] == '#') {
            const std::size_t n = (value.size() - 1) / 3;
            int channel[3];
            for (std::size_t k = 0; k < 3; ++k) {
                int v = 0;
                for (std::size_t d = 0; d < n; ++d) {
                    const int h = HexDigit(value[1 + k * n + d]);
                    if (h < 0)
                        throw Error("bad colour \"" + value + "\"");
                    v = v * 16 + h;
                }
                channel[k] = n == 1 ? v * 17 : v;
            }
            return Rgba{static_cast<std::uint8_t>(channel[0]),
                        static_cast<std::uint8_t>(channel[1]),
                        static_cast<std::uint8_t>(channel[2]), 255};
        }
    }
    throw Error("unsupported colour \"" + value + "\" (only None, #RGB and #RRGGBB)");
}

} // namespace

Image ReadXpm(std::string_view source) {
    const std::vector<std::string> lines = StringLiterals(source);
    if (lines.empty())
        throw Error("no XPM values line");

    std::istringstream values(lines[0]);
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (!(values >> width >> height >> colours >> perPixel) || width <= 0 || height <= 0 ||
        colours <= 0 || perPixel <= 0 || width > 4096 || height > 4096 || perPixel > 4)
        throw Error("bad XPM values line \"" + lines[0] + "\"");
    const std::size_t cpp = static_cast<std::size_t>(perPixel);
    if (lines.size() != 1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(height))
        throw Error("expected " + std::to_string(colours) + " colour lines and " +
                    std::to_string(height) + " pixel rows, found " +
                    std::to_string(lines.size() - 1) + " lines in all");

    std::map<std::string, Rgba> table;
    for (int c = 0; c < colours; ++c) {
        const std::string& line = lines[1 + static_cast<std::size_t>(c)];
        if (line.size() < cpp)
            throw Error("short colour line \"" + line + "\"");
        std::istringstream rest(line.substr(cpp));
        std::string key, value;
        bool found = false;
        while (rest >> key) {
            if (!(rest >> value))
                throw Error("colour line without a value \"" + line + "\"");
            if (key == "c") {
                found = true;
                break;
            }
        }
        if (!found)
            throw Error("colour line without a \"c\" colour \"" + line + "\"");
        if (!table.emplace(line.substr(0, cpp), ParseColour(value)).second)
            throw Error("colour \"" + line.substr(0, cpp) + "\" defined twice");
    }

    Image image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::string& row = lines[1 + static_cast<std::size_t>(colours + y)];
        if (row.size() != cpp * static_cast<std::size_t>(width))
            throw Error("pixel row " + std::to_string(y + 1) + " is " + std::to_string(row.size()) +
                        " characters long, expected " + std::to_string(cpp * width));
        for (int x = 0; x < width; ++x) {
            const auto it = table.find(row.substr(cpp * static_cast<std::size_t>(x), cpp));
            if (it == table.end())
                throw Error("pixel row " + std::to_string(y + 1) + " uses an undefined colour");
            image.pixels.push_back(it->second);
        }
    }
    return image;
}

} // namespace iconconv
