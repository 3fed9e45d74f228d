#pragma once

#include <string_view>

namespace platform {

// Asks the desktop to open a document or link (a "MAILTO:" address, a web page) with
// the program registered for it. The text is handed over as one link, never through a
// shell. False when the desktop did not take it.
bool ShellOpen(std::string_view target);

} // namespace platform
