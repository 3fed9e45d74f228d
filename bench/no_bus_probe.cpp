// The bus guard left out, for bench/startup.sh's probe-on-against-off figure: linked into
// the program in place of platform/widgets/BusProbe.cpp, so that the rest of its start is
// the program's own. With a bus that never answers, this build hangs as the toolkit does.
#include "platform/widgets/BusProbe.h"

namespace platform {

SilentBusGuard::SilentBusGuard(std::chrono::milliseconds) {}

SilentBusGuard::~SilentBusGuard() = default;

void SilentBusGuard::Release() {}

} // namespace platform
