// Where a window opens on a screen that may be too small for its stored place.
#include "platform/core/Placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {
void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << " at " << r.left << "," << r.top;
}
} // namespace platform

namespace {

using platform::FitInto;
using platform::Rect;

TEST(Placement, MovesTheWindowJustEnoughToFit) {
    struct Row {
        const char* what;
        Rect window;
        Rect area;
        Rect placed;
    };
    const Rect screen{0, 0, 1600, 1200};
    const Row rows[] = {
        {"fits: the stored place", {317, 134, 215, 285}, screen, {317, 134, 215, 285}},
        {"touches the right and bottom edges",
         {1385, 915, 215, 285},
         screen,
         {1385, 915, 215, 285}},
        {"200 % on 1024x768", {317, 134, 215, 285}, {0, 0, 512, 384}, {297, 99, 215, 285}},
        {"off the right only", {1500, 134, 215, 285}, screen, {1385, 134, 215, 285}},
        {"off the bottom only", {317, 1000, 215, 285}, screen, {317, 915, 215, 285}},
        {"above and left of the area", {-40, -10, 215, 285}, screen, {0, 0, 215, 285}},
        {"area with a panel at the top and left",
         {10, 5, 215, 285},
         {48, 32, 800, 568},
         {48, 32, 215, 285}},
        {"second screen to the right",
         {317, 134, 215, 285},
         {1600, 0, 1024, 768},
         {1600, 134, 215, 285}},
        {"larger than the area: top left kept on it",
         {317, 134, 215, 285},
         {0, 0, 200, 240},
         {0, 0, 215, 285}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FitInto(row.window, row.area), row.placed);
    }
}

} // namespace
