#include "platform/widgets/XkbKeymap.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <qpa/qplatformnativeinterface.h>
#endif

#include <wayland-client.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <deque>

namespace platform {

XkbKeymap::XkbKeymap(xkb_keymap* keymap) : keymap_(keymap) {}

XkbKeymap::~XkbKeymap() {
    xkb_keymap_unref(keymap_);
}

std::unique_ptr<XkbKeymap> XkbKeymap::FromText(xkb_context* context, std::string_view text) {
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(
        context, text.data(), text.size(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return nullptr;
    return std::make_unique<XkbKeymap>(keymap);
}

int XkbKeymap::LevelDigitIn(quint32 keycode, unsigned layout) const {
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, keycode, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, level, &syms);
        for (int i = 0; i < n; ++i)
            if (syms[i] >= XKB_KEY_0 && syms[i] <= XKB_KEY_9)
                return static_cast<int>(syms[i] - XKB_KEY_0);
    }
    return -1;
}

// The number row's keys by their names, which say where they are whatever their codes (a
// virtual keyboard's keymap names its keys otherwise, and has no such row).
constexpr const char* kNumberRow[] = {"AE01", "AE02", "AE03", "AE04", "AE05",
                                      "AE06", "AE07", "AE08", "AE09", "AE10"};

int XkbKeymap::PlaceDigit(quint32 keycode, unsigned layout) const {
    int place = -1;
    for (int i = 0; i < 10; ++i) {
        const xkb_keycode_t key = xkb_keymap_key_by_name(keymap_, kNumberRow[i]);
        if (key == XKB_KEYCODE_INVALID)
            return -1;
        if (LevelDigitIn(key, layout) >= 0)
            return -1; // the layout has its digits, wherever it puts them
        if (key == keycode)
            place = i;
    }
    return place < 0 ? -1 : (place + 1) % 10;
}

int XkbKeymap::DigitIn(quint32 keycode, unsigned layout) const {
    const int digit = LevelDigitIn(keycode, layout);
    return digit >= 0 ? digit : PlaceDigit(keycode, layout);
}

bool XkbKeymap::BearsIn(quint32 keycode, unsigned layout, quint32 keysym) const {
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, keycode, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, level, &syms);
        // Caps Lock gives the capital of a symbol the key may not list.
        for (int i = 0; i < n; ++i)
            if (syms[i] == keysym || xkb_keysym_to_upper(syms[i]) == keysym)
                return true;
    }
    return false;
}

int XkbKeymap::DigitOnKey(quint32 keycode, quint32 keysym) const {
    // The layout in effect is the one that gave the symbol; the event does not name it.
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout)
        if (BearsIn(keycode, layout, keysym))
            return DigitIn(keycode, layout);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout)
        if (const int digit = DigitIn(keycode, layout); digit >= 0)
            return digit;
    return -1;
}

namespace {

xkb_context* NewContext() {
    return xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
}

// The core keyboard's keymap on Qt's own X connection, fetched again after the server
// says it changed (setxkbmap, xdotool's spare keycodes).
class X11Keymap final : public KeyDigits, public QAbstractNativeEventFilter {
public:
    explicit X11Keymap(xcb_connection_t* connection)
        : connection_(connection), context_(NewContext()) {
        if (context_ == nullptr ||
            !xkb_x11_setup_xkb_extension(
                connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent_, nullptr))
            return;
        usable_ = true;
        // Qt has asked for the keyboard's notifications on this connection; they pass here
        // first, in order with the keys.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    int DigitOnKey(quint32 keycode, quint32 keysym) const override {
        if (!usable_)
            return -1;
        if (keymap_ == nullptr) {
            const int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
            if (device >= 0)
                if (xkb_keymap* keymap = xkb_x11_keymap_new_from_device(
                        context_, connection_, device, XKB_KEYMAP_COMPILE_NO_FLAGS))
                    keymap_ = std::make_unique<XkbKeymap>(keymap);
        }
        return keymap_ != nullptr ? keymap_->DigitOnKey(keycode, keysym) : -1;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // An XKB event says which it is in its second byte (xcb/xkb.h is no C++).
        constexpr uint8_t kNewKeyboardNotify = 0;
        constexpr uint8_t kMapNotify = 1;
        if ((event->response_type & 0x7f) == firstEvent_ &&
            (event->pad0 == kNewKeyboardNotify || event->pad0 == kMapNotify))
            keymap_.reset();
        return false;
    }

private:
    xcb_connection_t* connection_;
    xkb_context* context_;
    uint8_t firstEvent_ = 0;
    bool usable_ = false;
    mutable std::unique_ptr<XkbKeymap> keymap_;
};

// The seat's keymap on Qt's own connection: a keyboard of our own on Qt's seat, on an event
// queue that Qt's dispatch never sees, read when a key asks. The compositor sends each
// keyboard of the client the same keymaps and keys, in one order on the one connection, so
// each of our keys holds the keymap it came with, and Qt's twin of it, handled later, takes
// that one: no history of keymaps to guess from, and no round trip but the first keymap's.
// Made once the form is where Qt's seat has a keyboard, else at the program's first key
// (WatchSessionKeymap): asking a seat that never had one for a keyboard is a protocol error,
// which ends the program. One made at the first key that asks would miss the keys Qt has
// still to hand on, and read them with a later keymap.
class WaylandKeymap final {
public:
    WaylandKeymap(wl_display* display, wl_seat* seat)
        : display_(display), context_(NewContext()), queue_(wl_display_create_queue(display)) {
        if (context_ == nullptr || queue_ == nullptr)
            return;
        auto* ours = static_cast<wl_seat*>(wl_proxy_create_wrapper(seat));
        if (ours == nullptr)
            return;
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ours), queue_);
        keyboard_ = wl_seat_get_keyboard(ours);
        wl_proxy_wrapper_destroy(ours);
        wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
    }

    const KeyDigits* Of(const QKeyEvent& event) {
        if (keyboard_ == nullptr)
            return nullptr;
        // What Qt's reader has queued for us: our keys up to this one, and maybe some after.
        wl_display_dispatch_queue_pending(display_, queue_);
        // The keymap comes at once; a key this early waits for it.
        if (keymap_ == nullptr)
            wl_display_roundtrip_queue(display_, queue_);
        const quint32 code = event.nativeScanCode();
        const bool pressed = event.type() == QEvent::KeyPress;
        const auto time = static_cast<uint32_t>(event.timestamp());
        for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
            if (it->code == code && it->pressed == pressed && it->time == time)
                return it->keymap.get();
        // Qt repeats a held key itself: the keymap of the press.
        for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
            if (it->code == code && it->pressed)
                return it->keymap.get();
        // A key from before our keyboard was made: the latest keymap.
        return keymap_.get();
    }

private:
    // Qt's keys trail ours by what it has read and not yet handled: a few, more on a busy
    // machine.
    static constexpr std::size_t kKeysKept = 64;

    struct KeyHeard { // a key of our keyboard
        uint32_t time;
        quint32 code; // as Qt gives it: the evdev code plus 8
        bool pressed;
        std::shared_ptr<const XkbKeymap> keymap;
    };

    static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        auto* self = static_cast<WaylandKeymap*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                const char* text = static_cast<const char*>(map);
                if (auto keymap = XkbKeymap::FromText(self->context_,
                                                      std::string_view(text, strnlen(text, size))))
                    self->keymap_ = std::move(keymap);
                munmap(map, size);
            }
        }
        close(fd);
    }
    static void Key(void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key,
                    uint32_t state) {
        auto* self = static_cast<WaylandKeymap*>(data);
        self->keys_.push_back(
            {time, key + 8, state != WL_KEYBOARD_KEY_STATE_RELEASED, self->keymap_});
        if (self->keys_.size() > kKeysKept)
            self->keys_.pop_front();
    }
    static void Enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

    static constexpr wl_keyboard_listener kKeyboard = {Keymap, Enter,     Leave,
                                                       Key,    Modifiers, RepeatInfo};

    wl_display* display_;
    xkb_context* context_;
    wl_event_queue* queue_;
    wl_keyboard* keyboard_ = nullptr;
    std::shared_ptr<const XkbKeymap> keymap_;
    std::deque<KeyHeard> keys_;
};

// Qt's own Wayland connection and seat.
bool QtWaylandSeat(wl_display** display, wl_seat** seat) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    if (wayland == nullptr)
        return false;
    *display = wayland->display();
    *seat = wayland->seat();
#else
    // Before 6.5 Qt names them only through the platform's native interface.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr)
        return false;
    *display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    *seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
#endif
    return *display != nullptr && *seat != nullptr;
}

// Whether Qt's seat has a keyboard (Qt has made its own on it).
bool QtWaylandKeyboard() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland != nullptr && wayland->keyboard() != nullptr;
#else
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native != nullptr && native->nativeResourceForIntegration("wl_keyboard") != nullptr;
#endif
}

// The reader of the running platform's keymap, if any.
struct SessionReader {
    std::unique_ptr<X11Keymap> x11;
    std::unique_ptr<WaylandKeymap> wayland;
};

SessionReader* NewSessionReader() {
    auto* reader = new SessionReader;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 != nullptr && x11->connection() != nullptr)
            reader->x11 = std::make_unique<X11Keymap>(x11->connection());
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        wl_display* display = nullptr;
        wl_seat* seat = nullptr;
        if (QtWaylandSeat(&display, &seat))
            reader->wayland = std::make_unique<WaylandKeymap>(display, seat);
    }
    return reader;
}

} // namespace

// One for the program's life: what it reads goes with the process.
SessionReader* Reader() {
    static SessionReader* const reader = NewSessionReader();
    return reader;
}

namespace {

// Until the first key reaches the application: then the reader is made, and this goes.
class FirstKey final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease ||
            e->type() == QEvent::ShortcutOverride) {
            Reader();
            deleteLater();
        }
        return false;
    }
};

} // namespace

void WatchSessionKeymap() {
    // X11's is the server's, asked for at the first key that asks.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    if (QtWaylandKeyboard())
        Reader();
    else
        QCoreApplication::instance()->installEventFilter(new FirstKey);
}

const KeyDigits* SessionKeymap(const QKeyEvent& event) {
    SessionReader* const reader = Reader();
    if (reader->x11 != nullptr)
        return reader->x11.get();
    if (reader->wayland != nullptr)
        return reader->wayland->Of(event);
    return nullptr;
}

} // namespace platform
