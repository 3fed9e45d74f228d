// The label sizes itself to its caption, keeping its left edge.
#include "platform/widgets/Label.h"

#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QSize TextSize(const platform::TLabel& label) {
    const QFontMetrics metrics(label.font());
    return {metrics.horizontalAdvance(label.text()), metrics.height()};
}

TEST(Label, ANewCaptionOrFontResizesItKeepingTheLeftEdge) {
    QWidget window;
    platform::TLabel label(&window);
    label.move(30, 40);
    label.SetCaption("A caption");
    EXPECT_EQ(label.text(), "A caption");
    EXPECT_EQ(label.geometry(), QRect(QPoint(30, 40), TextSize(label)));

    const QSize before = label.size();
    label.SetCaption("A much longer caption than before");
    EXPECT_GT(label.width(), before.width());
    EXPECT_EQ(label.geometry(), QRect(QPoint(30, 40), TextSize(label)));

    label.SetFontHeight(-30);
    EXPECT_EQ(label.FontHeight(), -30);
    EXPECT_EQ(label.geometry(), QRect(QPoint(30, 40), TextSize(label)));
}

} // namespace
