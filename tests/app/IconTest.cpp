// The committed 16 and 32 pixel hicolor icons and both images of the Windows icon are the
// built-in icon's images: decoded by Qt's readers they hold the very pixels Qt reads from
// the XPM arrays the program shows.

#include "tests/support/LittleEndian.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

#include "app/MAINICON-16.xpm"
#include "app/MAINICON-32.xpm"

namespace {

using testsupport::LittleEndian;

const QString kIcons = QStringLiteral(TALLYFOLD_SOURCE_DIR "/data/icons/");

void ExpectSamePixels(const QImage& committed, const char* const* xpm, int size) {
    ASSERT_FALSE(committed.isNull());
    const QImage builtIn = QImage(xpm).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(committed.size(), builtIn.size());
    ASSERT_EQ(builtIn.size(), QSize(size, size));
    const QImage argb = committed.convertToFormat(QImage::Format_ARGB32);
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

TEST(Icon, SixteenIsTheBuiltInImage) {
    ExpectSamePixels(QImage(kIcons + "org.example.Tallyfold-16.png"), MAINICON_16, 16);
}

TEST(Icon, ThirtyTwoIsTheBuiltInImage) {
    ExpectSamePixels(QImage(kIcons + "org.example.Tallyfold-32.png"), MAINICON_32, 32);
}

// 32x32 first, then 16x16, as the program's own icon holds them.
TEST(Icon, WindowsIconHoldsBothBuiltInImages) {
    QImageReader reader(kIcons + "org.example.Tallyfold.ico", "ico");
    ASSERT_EQ(reader.imageCount(), 2) << reader.errorString().toStdString();
    ExpectSamePixels(reader.read(), MAINICON_32, 32);
    ASSERT_TRUE(reader.jumpToNextImage());
    ExpectSamePixels(reader.read(), MAINICON_16, 16);
}

// Each image is 32-bit with an AND mask that clears exactly the transparent pixels, which
// readers that ignore the alpha channel draw by.
TEST(Icon, WindowsIconImagesAre32BitWithTheirMask) {
    QFile file(kIcons + "org.example.Tallyfold.ico");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    ASSERT_GE(ico.size(), 6 + 2 * 16);
    ASSERT_EQ(LittleEndian(ico, 2, 2), 1u); // an icon, not a cursor
    ASSERT_EQ(LittleEndian(ico, 4, 2), 2u);
    const char* const* xpms[] = {MAINICON_32, MAINICON_16};
    for (int i = 0; i < 2; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const QImage builtIn = QImage(xpms[i]).convertToFormat(QImage::Format_ARGB32);
        const int size = builtIn.width();
        EXPECT_EQ(LittleEndian(ico, entry, 1), static_cast<std::uint32_t>(size));
        EXPECT_EQ(LittleEndian(ico, entry + 6, 2), 32u) << "bits per pixel, entry " << i;
        const std::uint32_t length = LittleEndian(ico, entry + 8, 4),
                            dib = LittleEndian(ico, entry + 12, 4);
        ASSERT_LE(qsizetype{dib} + length, ico.size());
        ASSERT_EQ(LittleEndian(ico, dib, 4), 40u); // BITMAPINFOHEADER
        EXPECT_EQ(LittleEndian(ico, dib + 14, 2), 32u) << "bits per pixel, image " << i;
        const qsizetype mask = dib + 40 + 4 * size * size;
        const int stride = (size + 31) / 32 * 4;
        ASSERT_EQ(mask + stride * size, qsizetype{dib} + length);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Rows run bottom to top; a set bit is a clear pixel.
                const char bits = ico.at(mask + (size - 1 - y) * stride + x / 8);
                const bool clear = (bits & (0x80 >> (x % 8))) != 0;
                EXPECT_EQ(clear, qAlpha(builtIn.pixel(x, y)) == 0)
                    << "mask at " << x << "," << y << ", image " << i;
            }
    }
}
