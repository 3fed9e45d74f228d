#include "platform/widgets/FontWarmup.h"

#ifdef TALLYFOLD_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform {

FontConfigWarmup::FontConfigWarmup() {
#ifdef TALLYFOLD_FONTCONFIG
    // fontconfig keeps what it read as its process-wide configuration, which the toolkit's
    // own FcInit then finds.
    thread_ = std::thread([] { FcInit(); });
#endif
}

void FontConfigWarmup::Wait() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace platform
