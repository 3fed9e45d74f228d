#pragma once

#include <string_view>

namespace platform {

// The error box: modal, centred on the screen, the stop icon, one "OK" button that is both
// the default and the cancel button. Returns once the user has dismissed it. The standard
// error dialog is captioned "Error"; the default error handler gives its own caption.
void ShowErrorDialog(std::string_view text, std::string_view caption = "Error");

} // namespace platform
