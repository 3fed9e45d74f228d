#include "platform/widgets/StyleImages.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>
#include <QStyle>
#include <QThreadPool>

#include <algorithm>

namespace platform {

namespace {

// The hex digits QPixmap::load writes into its cache key: each byte in memory order, low
// digit first.
template <typename T> QString KeyDigits(T value) {
    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (unsigned i = 0; i < sizeof(T); ++i) {
        text += QLatin1Char(digits[bytes[i] & 0xf]);
        text += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return text;
}

const QString& FrameFile() {
    static const QString file =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    return file;
}

// The key under which QPixmap(file) looks the image up before reading it; empty where the
// image is not there.
QString FrameKey() {
    const QFileInfo info(FrameFile());
    if (!info.exists())
        return {};
    return QLatin1String("qt_pixmap") + info.absoluteFilePath() +
           KeyDigits(static_cast<uint>(info.lastModified().toSecsSinceEpoch())) +
           KeyDigits(static_cast<quint64>(info.size())) + KeyDigits(uint{0});
}

} // namespace

void PreloadGroupBoxFrame() {
    if (QApplication::style() == nullptr ||
        QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    // Qt's raster engine stretches the frame image on its thread pool, whose threads
    // would otherwise be started by the first frame painted; up to four, and the first
    // frame starts any more it wants.
    static const bool poolStarted = [] {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < std::min(pool->maxThreadCount(), 4); ++i)
            pool->start([] {});
        return true;
    }();
    static_cast<void>(poolStarted);

    // The resource does not change while the program runs, so neither does its key.
    static const QString key = FrameKey();
    if (key.isEmpty())
        return;
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return;
    QImageReader reader(FrameFile(), "png");
    // Only the built-in reader: no plugin is asked whether it reads PNG.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (!image.isNull())
        QPixmapCache::insert(key, QPixmap::fromImage(image));
}

} // namespace platform
