#include "platform/widgets/ErrorHandler.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"

#include <exception>
#include <string>

namespace platform {

bool RunHandler(const std::function<void()>& handler) {
    if (!handler)
        return true;
    std::string message;
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    try {
        ShowErrorDialog(message + ".", ApplicationTitle());
    } catch (...) {
        // Nothing may cross into the event loop, not even a failing report.
    }
    return false;
}

} // namespace platform
