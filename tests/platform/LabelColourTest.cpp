// A label's stored colour against light and dark palettes.
#include "platform/widgets/Label.h"

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QPalette Dark(const QColor& link) {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Link, link);
    return p;
}

QColor Shown(const platform::TLabel& label) {
    return label.palette().color(QPalette::WindowText);
}

TEST(LabelColour, ContrastRatioIsWcags) {
    EXPECT_DOUBLE_EQ(platform::ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(platform::ContrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(platform::ContrastRatio(Qt::gray, Qt::gray), 1.0);
    EXPECT_NEAR(platform::ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

TEST(LabelColour, StoredColourWhereReadableElseTheLinkOrTextColour) {
    struct Row {
        const char* what;
        QPalette palette;
        QColor shown;
    };
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    const Row rows[] = {
        {"light", light, Qt::black},
        {"dark, readable link", Dark(QColor(0x8a, 0xb4, 0xf8)), QColor(0x8a, 0xb4, 0xf8)},
        {"dark, dark blue link", Dark(Qt::blue), QColor(0xee, 0xee, 0xee)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget window;
        window.setPalette(row.palette);
        platform::TLabel label(&window);
        label.SetFontColor(Qt::black);
        EXPECT_EQ(label.FontColor(), QColor(Qt::black)); // what is stored stays
        EXPECT_EQ(Shown(label), row.shown);
        EXPECT_GE(platform::ContrastRatio(Shown(label), row.palette.color(QPalette::Window)), 4.5);
    }
}

TEST(LabelColour, FollowsThePaletteWhenItChanges) {
    QWidget window;
    platform::TLabel label(&window);
    label.SetFontColor(Qt::black);
    const QPalette light = window.palette();
    window.setPalette(Dark(Qt::blue));
    EXPECT_EQ(Shown(label), QColor(0xee, 0xee, 0xee));
    window.setPalette(light);
    EXPECT_EQ(Shown(label), QColor(Qt::black));
}

} // namespace
