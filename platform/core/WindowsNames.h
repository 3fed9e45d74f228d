#pragma once

#include <string_view>

namespace platform {

// Whether Windows makes a directory by exactly this name rather than changing it silently
// (dropping a trailing period, the last component's trailing blanks, reaching a device) or
// refusing it. The name is the part of a path below its base directory, UTF-8 text (the
// program's code page): one or more components, split where Windows splits them, at "\"
// and "/". False when a component holds one of < > : " | ? * or a code 0 to 31, ends in a
// period, is the last one and ends in a blank, or is a device name (CON, PRN, AUX, NUL,
// COM0 to COM9, LPT0 to LPT9, COM and LPT with a superscript 1, 2 or 3), in any case, alone
// or with blanks or an extension after it. The components "." and ".." keep their meaning;
// an empty one is a doubled separator. Compiled on every platform; only the Windows build
// acts on it.
bool WindowsKeepsName(std::string_view name);

} // namespace platform
