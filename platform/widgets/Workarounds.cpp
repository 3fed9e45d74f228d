#include "platform/widgets/Workarounds.h"

#include "platform/widgets/Layout.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>
#include <QStyle>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TALLYFOLD_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TALLYFOLD_LEAK_CHECK 1
#endif
#endif
#ifdef TALLYFOLD_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#ifdef TALLYFOLD_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

bool StyleInternalsAsRead(const char* qtVersion) {
    return QVersionNumber::fromString(QLatin1String(qtVersion)) == QVersionNumber(6, 4, 2);
}

bool WaylandFrameCallbackRace(const char* qtVersion) {
    return QVersionNumber::fromString(QLatin1String(qtVersion)) < QVersionNumber(6, 5, 0);
}

bool WaylandTeardownMayHang(const char* qtVersion) {
    const QVersionNumber running = QVersionNumber::fromString(QLatin1String(qtVersion));
    return running >= QVersionNumber(6, 4, 2) && running <= QVersionNumber(6, 8, 2);
}

void OneMallocArena() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

FontWarmup::FontWarmup() {
#ifdef TALLYFOLD_FONTCONFIG
    // fontconfig keeps what it read as the process's configuration, where Qt's FcInit
    // finds it.
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmup::~FontWarmup() {
    if (thread_.joinable())
        thread_.join();
}

void FontWarmup::ToolkitStarted() {
    if (thread_.joinable())
        thread_.join();
}

FormFontLending::FormFontLending() {
    QApplication::instance()->installEventFilter(this);
}

FormFontLending::~FormFontLending() {
    QApplication::instance()->removeEventFilter(this);
    GiveBack();
}

void FormFontLending::GiveBack() {
    if (lentFrom_) {
        QApplication::setFont(*lentFrom_);
        lentFrom_.reset();
    }
    if (borrower_)
        disconnect(borrower_, nullptr, this, nullptr);
    borrower_.clear();
}

bool FormFontLending::eventFilter(QObject* watched, QEvent* e) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::FontChange && widget->isWindow() && ApplyingLayout(*widget)) {
        if (!lentFrom_) {
            lentFrom_ = QApplication::font();
            borrower_ = widget;
            connect(widget, &QObject::destroyed, this, [this] { GiveBack(); });
        }
        if (widget == borrower_)
            QApplication::setFont(widget->font());
    } else if (e->type() == QEvent::DynamicPropertyChange && widget == borrower_ &&
               !ApplyingLayout(*widget)) {
        // The mark cleared: the form's own font has reached every control by now.
        GiveBack();
    }
    return false;
}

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

// Where the Fusion style keeps the frame image.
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
    // The resource path and the key's make-up are Qt's own, read on one release.
    if (!StyleInternalsAsRead() || QApplication::style() == nullptr ||
        QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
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

namespace {

// Takes the window's next update request. The Wayland client delivers one once the
// compositor has answered the window's last frame, or, once, from an answer to an earlier
// frame that was still on its way.
class FrameAnswer : public QObject {
public:
    FrameAnswer(QWindow* window, QEventLoop& loop) : window_(window), loop_(loop) {
        window_->installEventFilter(this);
    }
    ~FrameAnswer() override { window_->removeEventFilter(this); }
    FrameAnswer(const FrameAnswer&) = delete;
    FrameAnswer& operator=(const FrameAnswer&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_ || e->type() != QEvent::UpdateRequest)
            return false;
        loop_.quit();
        return true;
    }

private:
    QWindow* window_;
    QEventLoop& loop_;
};

} // namespace

void SettleFrames(QWidget* window) {
    if (!WaylandFrameCallbackRace() || window == nullptr || !window->isVisible() ||
        window->windowHandle() == nullptr ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // Nothing more is drawn, so the last frame asked for stays the last.
    window->setUpdatesEnabled(false);
    QElapsedTimer waited;
    waited.start();
    // The first answer may be that earlier one; the second is the last frame's own.
    for (int answers = 0; answers < 2 && waited.elapsed() < 500; ++answers) {
        QEventLoop loop;
        const FrameAnswer answer(window->windowHandle(), loop);
        QTimer::singleShot(500 - static_cast<int>(waited.elapsed()), &loop, &QEventLoop::quit);
        window->windowHandle()->requestUpdate();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void EndBeforeWaylandTeardown() {
    if (!WaylandTeardownMayHang() ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    std::fflush(nullptr);
#ifdef TALLYFOLD_LEAK_CHECK
    // The check the sanitizers would run at exit; what Qt still holds is not a leak.
    __lsan_do_leak_check();
#endif
    // The compositor lets go of the windows and the connection as the process goes.
    std::_Exit(0);
}

} // namespace platform
