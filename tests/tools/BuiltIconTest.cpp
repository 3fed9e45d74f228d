// The 16 and 32 pixel hicolor icons are the built-in icon's images: decoded by Qt's PNG
// reader they hold the very pixels Qt reads from the XPM arrays the program shows.

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include "app/MAINICON-16.xpm"
#include "app/MAINICON-32.xpm"

namespace {

void ExpectSamePixels(const char* const* xpm, int size) {
    const QString path = QString(TALLYFOLD_ICON_DIR "/%1x%1/org.example.Tallyfold.png").arg(size);
    const QImage built(path);
    ASSERT_FALSE(built.isNull()) << path.toStdString();
    const QImage builtIn = QImage(xpm).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(built.size(), builtIn.size());
    const QImage argb = built.convertToFormat(QImage::Format_ARGB32);
    int transparent = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb a = argb.pixel(x, y), b = builtIn.pixel(x, y);
            ASSERT_EQ(qAlpha(a), qAlpha(b)) << x << "," << y;
            if (qAlpha(b) == 0)
                ++transparent;
            else
                ASSERT_EQ(a, b) << x << "," << y;
        }
    EXPECT_GT(transparent, 0); // the corners are see-through, not filled in
}

} // namespace

TEST(BuiltIcon, SixteenIsTheBuiltInImage) {
    ExpectSamePixels(MAINICON_16, 16);
}

TEST(BuiltIcon, ThirtyTwoIsTheBuiltInImage) {
    ExpectSamePixels(MAINICON_32, 32);
}
