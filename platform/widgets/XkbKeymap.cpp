#include "platform/widgets/XkbKeymap.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <wayland-client.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

int XkbKeymap::DigitIn(quint32 keycode, unsigned layout) const {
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

bool XkbKeymap::Bears(quint32 keycode, quint32 keysym) const {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout)
        if (BearsIn(keycode, layout, keysym))
            return true;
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

// The seat's keymap as the compositor sends it, on a connection of our own: Qt's keeps its
// keyboard to itself. A virtual keyboard sends its own keymap before its keys, so the
// compositor is asked for what it has sent at each key; the keys may still be queued from
// an earlier keymap, so the last few are kept and the newest that gives the key's symbol
// there is taken.
class WaylandKeymap final : public KeyDigits {
public:
    WaylandKeymap() : context_(NewContext()), display_(wl_display_connect(nullptr)) {
        if (context_ == nullptr || display_ == nullptr)
            return;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistry, this);
        // The globals, the seat's capabilities, then the keyboard's keymap.
        for (int i = 0; i < 3; ++i)
            if (wl_display_roundtrip(display_) < 0)
                break;
    }

    int DigitOnKey(quint32 keycode, quint32 keysym) const override {
        if (display_ != nullptr && !failed_ && wl_display_roundtrip(display_) < 0)
            failed_ = true; // the compositor has gone: the last keymap stays
        for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
            if ((*it)->Bears(keycode, keysym))
                return (*it)->DigitOnKey(keycode, keysym);
        return recent_.empty() ? -1 : recent_.back()->DigitOnKey(keycode, keysym);
    }

private:
    static constexpr std::size_t kKept = 8;

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* self = static_cast<WaylandKeymap*>(data);
        if (self->seat_ != nullptr || std::strcmp(interface, wl_seat_interface.name) != 0)
            return;
        self->seat_ = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 4u)));
        wl_seat_add_listener(self->seat_, &kSeat, self);
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}

    static void Capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
        auto* self = static_cast<WaylandKeymap*>(data);
        const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        if (keyboard && self->keyboard_ == nullptr) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard_, &kKeyboard, self);
        } else if (!keyboard && self->keyboard_ != nullptr) {
            if (wl_keyboard_get_version(self->keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
                wl_keyboard_release(self->keyboard_);
            else
                wl_keyboard_destroy(self->keyboard_);
            self->keyboard_ = nullptr;
        }
    }
    static void SeatName(void*, wl_seat*, const char*) {}

    static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        auto* self = static_cast<WaylandKeymap*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                const char* text = static_cast<const char*>(map);
                if (auto keymap = XkbKeymap::FromText(
                        self->context_, std::string_view(text, strnlen(text, size)))) {
                    self->recent_.push_back(std::move(keymap));
                    if (self->recent_.size() > kKept)
                        self->recent_.pop_front();
                }
                munmap(map, size);
            }
        }
        close(fd);
    }
    static void Enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

    static constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};
    static constexpr wl_seat_listener kSeat = {Capabilities, SeatName};
    static constexpr wl_keyboard_listener kKeyboard = {Keymap, Enter,     Leave,
                                                       Key,    Modifiers, RepeatInfo};

    xkb_context* context_;
    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    mutable bool failed_ = false;
    std::deque<std::unique_ptr<XkbKeymap>> recent_;
};

KeyDigits* NewSessionKeymap() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 != nullptr && x11->connection() != nullptr)
            return new X11Keymap(x11->connection());
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        return new WaylandKeymap();
    }
    return nullptr;
}

} // namespace

const KeyDigits* SessionKeymap() {
    // One for the program's life: the connections it reads go with the process.
    static KeyDigits* const keymap = NewSessionKeymap();
    return keymap;
}

} // namespace platform
