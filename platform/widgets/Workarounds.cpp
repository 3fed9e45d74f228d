#include "platform/widgets/Workarounds.h"

#include "platform/widgets/Layout.h"

#include <QApplication>
#include <QDateTime>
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
#ifdef TALLYFOLD_SPI_BRIDGE
#include <QtGui/private/qspiaccessiblebridge_p.h>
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

// Waits for the next sign from Qt 6.4's Wayland client (QWaylandWindow) that a frame of the
// window was answered. It delivers an update request once the compositor has answered the
// window's last frame, and from a request asked while no frame is unanswered; and, once,
// from an answer to an earlier frame that was still on its way when a later frame was
// drawn. Where a frame stayed unanswered for 100 ms, the client has made the window
// unexposed and commits nothing more; the answer then exposes it again, with no update
// request, and no frame is unanswered.
class FrameAnswer : public QObject {
public:
    FrameAnswer(QWindow* window, QEventLoop& loop)
        : window_(window), loop_(loop), unexposed_(!window->isExposed()) {
        window_->installEventFilter(this);
    }
    ~FrameAnswer() override { window_->removeEventFilter(this); }
    FrameAnswer(const FrameAnswer&) = delete;
    FrameAnswer& operator=(const FrameAnswer&) = delete;

    // The wait ended with the window exposed again after it was unexposed.
    bool ExposedAgain() const { return exposedAgain_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_)
            return false;
        if (e->type() == QEvent::UpdateRequest) {
            loop_.quit();
            return true;
        }
        if (e->type() == QEvent::Expose) {
            if (!window_->isExposed()) {
                unexposed_ = true;
            } else if (unexposed_) {
                exposedAgain_ = true;
                loop_.quit();
            }
        }
        return false;
    }

private:
    QWindow* window_;
    QEventLoop& loop_;
    bool unexposed_;
    bool exposedAgain_ = false;
};

} // namespace

void SettleFrames(QWidget* window) {
    if (!WaylandFrameCallbackRace() || window == nullptr || !window->isVisible() ||
        window->windowHandle() == nullptr ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QWindow* handle = window->windowHandle();
    // Nothing more is drawn, so the last frame asked for stays the last.
    window->setUpdatesEnabled(false);
    // The first update request may be that earlier answer's; the second comes once no frame
    // is unanswered. An exposure again says so at once (and the request stays Qt's).
    // No time bound: the window stays until the compositor answers, and input waits
    // meanwhile. A compositor that is gone ends the program (Qt's client exits on a broken
    // connection).
    for (int round = 0; round < 2; ++round) {
        QEventLoop loop;
        const FrameAnswer answer(handle, loop);
        handle->requestUpdate();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (answer.ExposedAgain())
            break;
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

void WakeScreenReaderBridge() {
#ifdef TALLYFOLD_SPI_BRIDGE
    // The xcb and Wayland platforms' accessibility is this bridge.
    const QString platform = QGuiApplication::platformName();
    if (!platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")))
        return;
    if (QSpiAccessibleBridge* bridge = QSpiAccessibleBridge::instance();
        bridge != nullptr && !bridge->isActive())
        bridge->enabledChanged(true);
#endif
}

} // namespace platform
