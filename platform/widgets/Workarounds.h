#pragma once
// Where the program works around its toolkit. What each piece was measured to gain is kept
// in docs/performance.md (Workarounds), where the figures are brought up to date.
// Start-up work, so that the first window shows sooner or smaller. None of it changes what
// the window looks like or does. Each piece stays only while a paired measurement shows its
// worth: bench/startup.sh, the program with the piece off against it with all on.
// Faults of the toolkit's Wayland client: SettleFrames, EndBeforeWaylandTeardown.
// Each piece is guarded by what it depends on. What leans on Qt's internals runs only on the
// Qt release they were read on. A fault's mend runs only on the releases that have the fault.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <optional>
#include <thread>

class QEvent;
class QWidget;

namespace platform {

// True where the Qt release running (qVersion(), the library loaded, not the headers) is
// 6.4.2, the one whose Fusion style internals PreloadGroupBoxFrame was read on: where the
// style keeps the frame image, and the key QPixmap caches a file under.
bool StyleInternalsAsRead(const char* qtVersion = qVersion());

// True where the Qt release running has the Wayland client fault SettleFrames works around:
// the releases before 6.5.0 (see SettleFrames). The Wayland plugin is built from the same
// release as the rest of Qt, whose private interfaces it uses.
bool WaylandFrameCallbackRace(const char* qtVersion = qVersion());

// True where the Qt release running is one whose Wayland client was read and found to
// leave a prepared read behind as it stops (see EndBeforeWaylandTeardown): 6.4.2 to 6.8.2,
// which have the same code there. Later releases were not read.
bool WaylandTeardownMayHang(const char* qtVersion = qVersion());

// glibc gives threads allocator arenas of their own, each kept for the program's life: the
// start's threads (the buses' probe, the fonts' warmup, Qt's X event reader, its D-Bus and
// thread-pool threads, GTK's) allocate in the main heap instead, so what they leave fills
// its holes. Call it first, before any thread starts: a thread made before keeps its own.
// Does nothing where the C library is not glibc.
// Measured: docs/performance.md (Workarounds).
void OneMallocArena();

// Reading fontconfig's configuration is a large share of the time until the window is
// made, and Qt does it only when the first text is laid out. Here it runs on a thread while
// Qt connects to the display. Qt's list of the fonts stays Qt's to make when it first needs
// it: made on the thread too, it brought no time and cost memory.
// The configuration stays for the program's life. Read in a thread's own allocator arena,
// it would stay there beside the holes the toolkit's start leaves in the main heap, which
// it fills when Qt reads it; so the thread allocates in the main heap (OneMallocArena).
// The main thread was not seen to wait for it.
// Does nothing where fonts do not come from fontconfig.
// Measured: docs/performance.md (Workarounds).
class FontWarmup {
public:
    // Starts reading the configuration; make it before the QApplication.
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

    // Call once the QApplication exists, before any text is laid out: waits for the
    // configuration (Qt would otherwise read it a second time alongside).
    void ToolkitStarted();

private:
    std::thread thread_;
};

// While a window made in its lifetime applies its stored layout (platform/widgets/Layout.h),
// the application's font is that window's; it is given back once the layout is applied, the
// window goes, or this goes. A line edit lays out its text once with the application's font
// before the form's reaches it, which would load a face nothing on the form is drawn with.
// Boxes and other windows keep the desktop's font.
// Measured: docs/performance.md (Workarounds).
class FormFontLending : public QObject {
public:
    FormFontLending();
    ~FormFontLending() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void GiveBack();

    QPointer<QWidget> borrower_;
    std::optional<QFont> lentFrom_;
};

// Puts the image the Fusion style draws every group-box frame with into the pixmap cache,
// read by the built-in PNG reader. Left to the style, the first frame makes Qt load every
// image format plugin to ask each whether it reads PNG. Only where StyleInternalsAsRead();
// where the style or the cache key differ, the style reads the image itself as before;
// called again, it finds the image in the cache. Call it before the first group box is
// painted.
// Measured: docs/performance.md (Workarounds).
void PreloadGroupBoxFrame();

// Qt 6.4.2's Wayland client takes a window's frame callbacks on a thread of its own, which
// frees each one as it comes without the lock that hiding or destroying the window takes
// to free it too. When the compositor's answer comes just then, the callback is freed twice
// and libwayland aborts the program ("wl_proxy_unref: Assertion `proxy->refcount > 0'
// failed"): after the directories are made, or at an error box's OK with numbers still to
// make. Reported with this abort and mended in qtwayland by change 445585
// (codereview.qt-project.org, in review from November 2022), whose client frees the
// callback under that lock. 6.4.2 has not got it. That 6.5.0 is the first release with it
// is assumed, not read in its notes, so this runs on every release before it
// (WaylandFrameCallbackRace); on one that has the mend, it only waits a frame.
// Call it just before a window goes: the window draws nothing after it, and it waits until
// the compositor has answered the last frame the window drew, so that no answer is
// outstanding when it goes (how Qt's client shows that, read in qtwayland 6.4.2, is in
// Workarounds.cpp). It waits however late the answer comes: a time bound lets a slow
// compositor's answer meet the window's end. User input waits with it; a compositor that
// draws no frames for the window (on a workspace not shown, or with the screen off) holds
// the window until it does, and one that goes ends the program. Does nothing on other
// platforms and releases.
// How often it went wrong without it, and with it: docs/performance.md (Workarounds).
void SettleFrames(QWidget* window);

// Qt's Wayland client can hang for good in the QApplication's destructor. Its event thread
// reads for the main thread, which prepares each read (wl_display_prepare_read) and wakes
// the thread; told to stop before it woke, the thread ends without reading or cancelling
// that read. libwayland then waits for that reader for ever: the frame-queue thread, given
// something to read, blocks in wl_display_read_events, and the main thread waits for it.
// Seen on busy CPUs, with that thread blocked and libwayland counting one reader no thread
// is, on Qt 6.4.2 and on Qt 6.8.2; how often: docs/performance.md (Workarounds).
// Call it once the message loop has ended and the program's windows are gone, as the last
// thing before main returns 0: on Wayland it ends the process here, with 0, what it wrote
// flushed, without the toolkit's teardown; a sanitized build runs its leak check first.
// Does nothing on other platforms and where WaylandTeardownMayHang() is false.
void EndBeforeWaylandTeardown();

// Qt's screen-reader bridge turns itself on when its connection to the accessibility bus
// says that bus is there. Given the bus outright (AT_SPI_BUS_ADDRESS, or the X11 root
// window's AT_SPI_BUS), the connection says so while the bridge is still making it, before
// the bridge listens (qtbase, QSpiAccessibleBridge's constructor and DBusConnection's,
// read in 6.4.2 and in a later qtbase): the bridge stays off, and a screen reader hears
// nothing. Call it where the program handed the bridge its bus, once the form is made: it
// tells the bridge again. Does nothing where the bridge is on, or on another platform than
// X11 and Wayland.
void WakeScreenReaderBridge();

} // namespace platform
