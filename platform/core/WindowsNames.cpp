#include "platform/core/WindowsNames.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view kReservedCharacters = "<>:\"|?*";

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(),
                                                     [](char a, char b) { return Upper(a) == b; });
}

// COM and LPT take the digits 0 to 9 and, in UTF-8, the superscripts 1, 2 and 3, which
// Windows counts as digits too.
bool IsPortNumber(std::string_view text) {
    if (text.size() == 1) {
        return text[0] >= '0' && text[0] <= '9';
    }
    return text == "\xC2\xB9" || text == "\xC2\xB2" || text == "\xC2\xB3";
}

bool IsDeviceName(std::string_view component) {
    // Windows takes the name for the device whatever follows its first period, and with
    // blanks before that period: "NUL.txt", "nul .07".
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.remove_suffix(1);
    }
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
        if (EqualsIgnoringCase(stem, device)) {
            return true;
        }
    }
    if (stem.size() < 4) {
        return false;
    }
    const std::string_view prefix = stem.substr(0, 3);
    return (EqualsIgnoringCase(prefix, "COM") || EqualsIgnoringCase(prefix, "LPT")) &&
           IsPortNumber(stem.substr(3));
}

// Windows drops a period that ends any component of a path, and the blanks and periods that
// end its last one ("File path formats"): "sub /x" reaches the folder "sub ", "sub./x" does not.
bool KeepsComponent(std::string_view component, bool last) {
    const bool reservedCharacter = std::any_of(component.begin(), component.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 ||
               kReservedCharacters.find(c) != std::string_view::npos;
    });
    if (reservedCharacter) {
        return false;
    }
    if (component.empty() || component == "." || component == "..") {
        return true;
    }
    if (component.back() == '.' || (last && component.back() == ' ')) {
        return false;
    }
    return !IsDeviceName(component);
}

} // namespace

bool WindowsKeepsName(std::string_view name) {
    while (true) {
        const auto end = std::find_if(name.begin(), name.end(), IsSeparator);
        const std::string_view component(name.data(), static_cast<std::size_t>(end - name.begin()));
        if (!KeepsComponent(component, end == name.end())) {
            return false;
        }
        if (end == name.end()) {
            return true;
        }
        name.remove_prefix(component.size() + 1);
    }
}

} // namespace platform
