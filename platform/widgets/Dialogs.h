#pragma once

#include <string_view>

namespace platform {

// The standard error dialog: modal, centred on the screen, caption "Error", the stop
// icon, one "OK" button that is both the default and the cancel button. Returns once
// the user has dismissed it.
void ShowErrorDialog(std::string_view text);

// The default error handler's box: the given caption, the stop icon, one "OK" button.
void ShowStopBox(std::string_view text, std::string_view caption);

} // namespace platform
