#!/usr/bin/env python3
"""A keyboard of a real layout for a compositor that offers the virtual-keyboard protocol
(zwp_virtual_keyboard_manager_v1, as sway does), spoken on the Wayland socket
$WAYLAND_DISPLAY names (a path, or a name in $XDG_RUNTIME_DIR): layout-keyboard.py.

Makes a virtual keyboard on the seat and says "ready". Then reads commands, one a line, and
answers each with "ok" once the compositor has taken it (a round trip), or with what went
wrong:
  layout MODEL LAYOUT [VARIANT]  the keyboard's keymap: that layout of xkb-data's, compiled
                                 with libxkbcommon as a desktop would (rules evdev); the
                                 answer is "ok SIZE AGAIN", the keymap's size as the protocol
                                 has it, and that of its text compiled and written again
  keys NAME...                   keys by their places, xkb's key names (AE01, BKSP, UP), as
                                 combinations held down in order: LFSH+AE05, RALT+AE01
The modifiers go with the keys, as the keymap has them for the keys held down: the
compositor takes a virtual keyboard's modifiers from it and works out none itself."""
import ctypes
import ctypes.util
import os
import struct
import sys
import time

from wayland_wire import Connection

XKB_KEYMAP_FORMAT_TEXT_V1 = 1
XKB_CONTEXT_NO_ENVIRONMENT_NAMES = 2
XKB_KEYCODE_INVALID = 0xffffffff
XKB_KEY_DOWN, XKB_KEY_UP = 1, 0
XKB_STATE_MODS_DEPRESSED = 1
WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 = 1


class RuleNames(ctypes.Structure):
    _fields_ = [(f, ctypes.c_char_p) for f in ("rules", "model", "layout", "variant", "options")]


def load_xkb():
    xkb = ctypes.CDLL(ctypes.util.find_library("xkbcommon") or "libxkbcommon.so.0")
    p = ctypes.c_void_p
    for name, result, args in (
            ("xkb_context_new", p, [ctypes.c_int]),
            ("xkb_keymap_new_from_names", p, [p, ctypes.POINTER(RuleNames), ctypes.c_int]),
            ("xkb_keymap_get_as_string", p, [p, ctypes.c_int]),
            ("xkb_keymap_new_from_string", p, [p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int]),
            ("xkb_keymap_key_by_name", ctypes.c_uint32, [p, ctypes.c_char_p]),
            ("xkb_keymap_unref", None, [p]),
            ("xkb_state_new", p, [p]),
            ("xkb_state_unref", None, [p]),
            ("xkb_state_update_key", ctypes.c_int, [p, ctypes.c_uint32, ctypes.c_int]),
            ("xkb_state_serialize_mods", ctypes.c_uint32, [p, ctypes.c_int])):
        function = getattr(xkb, name)
        function.restype, function.argtypes = result, args
    return xkb


class Keymap:
    """A layout's keymap: its text for the compositor, its keys' codes and the modifiers
    that the keys held down give."""

    def __init__(self, xkb, context, model, layout, variant):
        self.xkb = xkb
        names = RuleNames(b"evdev", model.encode(), layout.encode(), variant.encode(), b"")
        self.keymap = xkb.xkb_keymap_new_from_names(context, ctypes.byref(names), 0)
        if not self.keymap:
            raise ValueError("no keymap for %s %s(%s)" % (model, layout, variant))
        self.text = self.as_text(self.keymap)
        # A compositor may compile the text and send its own writing of it (wlroots 0.18).
        again = xkb.xkb_keymap_new_from_string(context, self.text, XKB_KEYMAP_FORMAT_TEXT_V1, 0)
        self.text_again = self.as_text(again) if again else self.text
        if again:
            xkb.xkb_keymap_unref(again)
        self.state = xkb.xkb_state_new(self.keymap)

    def as_text(self, keymap):
        text = self.xkb.xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1)
        written = ctypes.string_at(text)
        ctypes.CDLL(None).free(ctypes.c_void_p(text))
        return written

    def code(self, name):
        """The key's xkb keycode."""
        code = self.xkb.xkb_keymap_key_by_name(self.keymap, name.encode())
        if code == XKB_KEYCODE_INVALID:
            raise ValueError("the keymap has no key " + name)
        return code

    def press(self, code, down):
        """The modifiers held down once the key went down or up."""
        self.xkb.xkb_state_update_key(self.state, code, XKB_KEY_DOWN if down else XKB_KEY_UP)
        return self.xkb.xkb_state_serialize_mods(self.state, XKB_STATE_MODS_DEPRESSED)

    def close(self):
        self.xkb.xkb_state_unref(self.state)
        self.xkb.xkb_keymap_unref(self.keymap)


def main():
    wayland = Connection()
    found = wayland.get_globals()
    manager_name = "zwp_virtual_keyboard_manager_v1"
    if manager_name not in found or "wl_seat" not in found:
        print("the compositor offers no virtual keyboard", flush=True)
        return

    def bind(interface):
        return wayland.bind(found[interface], interface, 1)

    seat = bind("wl_seat")
    manager = bind(manager_name)
    keyboard = wayland.new_id()
    wayland.send(manager, 0, struct.pack("<II", seat, keyboard))  # create_virtual_keyboard
    wayland.roundtrip()
    xkb = load_xkb()
    context = xkb.xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)
    if not context:
        print("libxkbcommon has no context", flush=True)
        return
    print("ready", flush=True)
    keymap = None
    mods = 0

    def key(code, down):
        nonlocal mods
        # Milliseconds, as an input device stamps its keys.
        stamp = int(time.monotonic() * 1000) & 0xffffffff
        wayland.send(keyboard, 1, struct.pack("<III", stamp, code - 8, 1 if down else 0))
        held = keymap.press(code, down)
        if held != mods:
            mods = held
            wayland.send(keyboard, 2, struct.pack("<IIII", mods, 0, 0, 0))  # modifiers

    for line in sys.stdin:
        command, *words = line.split()
        try:
            if command == "layout":
                if not 2 <= len(words) <= 3:
                    raise ValueError("layout MODEL LAYOUT [VARIANT]")
                model, layout, variant = (words + [""])[:3]
                new = Keymap(xkb, context, model, layout, variant)
                # The text with its terminating NUL, as the protocol has it.
                fd = os.memfd_create("keymap", os.MFD_CLOEXEC)
                os.write(fd, new.text + b"\0")
                wayland.send(keyboard, 0, struct.pack("<II", WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1,
                                                      len(new.text) + 1), [fd])
                os.close(fd)
                if keymap:
                    keymap.close()
                keymap, mods = new, 0
            elif command == "keys":
                if keymap is None:
                    raise ValueError("no layout yet")
                for combination in words:
                    codes = [keymap.code(name) for name in combination.split("+")]
                    for code in codes:
                        key(code, True)
                    for code in reversed(codes):
                        key(code, False)
            else:
                raise ValueError("unknown command " + command)
            wayland.roundtrip()
            print("ok %d %d" % (len(keymap.text) + 1, len(keymap.text_again) + 1)
                  if command == "layout" else "ok", flush=True)
        except (ValueError, RuntimeError) as e:
            print("failed: %s" % e, flush=True)


main()
