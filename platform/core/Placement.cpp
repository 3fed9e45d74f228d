#include "platform/core/Placement.h"

#include <algorithm>

namespace platform {

namespace {

// The start of a span of the given length moved into [areaStart, areaStart + areaLength).
int FitSpan(int start, int length, int areaStart, int areaLength) {
    const int last = areaStart + areaLength - length; // the furthest start that fits
    return std::max(areaStart, std::min(start, last));
}

} // namespace

Rect FitInto(const Rect& window, const Rect& area) {
    Rect fitted = window;
    fitted.left = FitSpan(window.left, window.width, area.left, area.width);
    fitted.top = FitSpan(window.top, window.height, area.top, area.height);
    return fitted;
}

} // namespace platform
