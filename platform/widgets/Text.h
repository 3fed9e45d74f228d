#pragma once
// The program's texts are counted 8-bit strings in the system's code page (on Linux the
// locale's, UTF-8). They cross into Qt's text and back here only, at the controls' edge.

#include <QString>

#include <string>
#include <string_view>

namespace platform {

QString FromAnsi(std::string_view text);
std::string ToAnsi(const QString& text);

} // namespace platform
