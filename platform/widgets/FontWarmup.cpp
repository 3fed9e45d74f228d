#include "platform/widgets/FontWarmup.h"

#ifdef TALLYFOLD_FONTCONFIG
#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#endif

namespace platform {

FontWarmup::FontWarmup() {
#ifdef TALLYFOLD_FONTCONFIG
    // fontconfig keeps what it read as the process's configuration, where Qt's FcInit
    // finds it.
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmup::~FontWarmup() {
    Finish();
}

void FontWarmup::Finish() {
    if (thread_.joinable())
        thread_.join();
}

void FontWarmup::ToolkitStarted() {
#ifdef TALLYFOLD_FONTCONFIG
    Finish();
    // Every function of QFontDatabase may be called from any thread.
    thread_ = std::thread([] { static_cast<void>(QFontDatabase::families()); });
#endif
}

} // namespace platform
