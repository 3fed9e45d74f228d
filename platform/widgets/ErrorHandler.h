#pragma once

#include <functional>

namespace platform {

// Runs one event handler the way the desktop library dispatches events: an exception
// that escapes it ends the handler, its message is shown followed by "." in a modal box
// captioned with the application title (stop icon, OK), and the program goes on.
// Returns false when the handler ended by an exception. Never lets one escape.
bool RunHandler(const std::function<void()>& handler);

} // namespace platform
