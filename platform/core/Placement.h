#pragma once
// Where a window opens: its stored place, moved only as far as the screen needs.

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The window moved just enough to lie inside the area, each way on its own; unmoved when
// it lies inside already. A window larger than the area across or down keeps its left or
// top edge at the area's, so that its title bar stays on the screen.
Rect FitInto(const Rect& window, const Rect& area);

} // namespace platform
