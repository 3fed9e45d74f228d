// The bus guard left out, for the probe-on-against-off figures: linked into the program in
// place of the guard's unit, so that the rest of its start is the program's own. With a bus
// that never answers, this build hangs as the toolkit does.
#if __has_include("platform/widgets/BusGuard.h")
#include "platform/widgets/BusGuard.h"

namespace platform {

// The guard holds an inquiry, which would start the probe: it starts nothing here.
BusInquiry::BusInquiry(const BusEnvironment&, std::chrono::milliseconds timeout)
    : timeout_(timeout) {}

BusGuard::BusGuard(std::chrono::milliseconds timeout) : inquiry_({}, timeout), timeout_(timeout) {}

BusGuard::~BusGuard() = default;

void BusGuard::Settle() {}

bool BusGuard::WithoutSessionBus() const {
    return false;
}

bool BusGuard::BridgeGivenItsBus() const {
    return false;
}

const char* BusGuard::Read(const char*) {
    return nullptr;
}

} // namespace platform
#else
#include "platform/widgets/BusProbe.h"

namespace platform {

SilentBusGuard::SilentBusGuard(std::chrono::milliseconds) {}

SilentBusGuard::~SilentBusGuard() = default;

void SilentBusGuard::Release() {}

} // namespace platform
#endif
