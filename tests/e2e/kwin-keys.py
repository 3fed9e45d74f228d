#!/usr/bin/env python3
"""Keys for KWin through its fake-input protocol (org_kde_kwin_fake_input), spoken on the
Wayland socket $WAYLAND_DISPLAY names (a path, or a name in $XDG_RUNTIME_DIR): kwin-keys.py.

Binds the fake input and says "ready". Then reads commands, one a
line, and answers each with "ok" once KWin has taken it (a round trip), or with what went
wrong:
  keys NAME...   keys by their X keysym names, with modifiers as in shift+Tab
  text TEXT      the characters of TEXT, on a US keyboard
With "digitrow", the keys are those of xkb/symbols/digitrow, KWin's layout then."""
import struct
import sys

from wayland_wire import Connection, string

# Linux input codes of a US keyboard: name -> (code, shifted).
CODES = {"Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "space": 57, "shift": 42,
         "ctrl": 29, "alt": 56, "Home": 102, "Up": 103, "Prior": 104, "Left": 105,
         "Right": 106, "End": 107, "Down": 108, "Next": 109, "minus": 12, "period": 52}
for row, first in (("1234567890", 2), ("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    for i, c in enumerate(row):
        CODES[c] = first + i
if sys.argv[1:] == ["digitrow"]:
    CODES.update({"minus": 2, "period": 3, "1": 12, "2": 52})
SHIFTED = {"_": "minus", ">": "period", "!": "1", "@": "2", "#": "3", "$": "4", "%": "5",
           "^": "6", "&": "7", "*": "8", "(": "9", ")": "0"}
CHARACTERS = {"-": "minus", ".": "period", " ": "space"}


def key_of(character):
    """(name, shifted) of a character."""
    if character in CHARACTERS:
        return CHARACTERS[character], False
    if character in SHIFTED:
        return SHIFTED[character], True
    if character.isupper() and character.lower() in CODES:
        return character.lower(), True
    if character in CODES:
        return character, False
    raise ValueError("no key for %r" % character)


def main():
    wayland = Connection()
    found = wayland.get_globals()
    if "org_kde_kwin_fake_input" not in found:
        print("KWin offers no fake input", flush=True)
        return
    fake = wayland.bind(found["org_kde_kwin_fake_input"], "org_kde_kwin_fake_input", 4)
    wayland.send(fake, 0, string("tallyfold tests") + string("keys of the end-to-end tests"))
    wayland.roundtrip()
    print("ready", flush=True)

    def key(code, down):
        wayland.send(fake, 10, struct.pack("<II", code, 1 if down else 0))  # keyboard_key

    def tap(names):
        codes = [CODES[n] for n in names]
        for code in codes:
            key(code, True)
        for code in reversed(codes):
            key(code, False)

    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        try:
            if command == "keys":
                for combination in rest.split():
                    tap(combination.split("+"))
            elif command == "text":
                for character in rest:
                    name, shifted = key_of(character)
                    tap(["shift", name] if shifted else [name])
            else:
                raise ValueError("unknown command " + command)
            wayland.roundtrip()
            print("ok", flush=True)
        except (KeyError, ValueError, RuntimeError) as e:
            print("failed: %s" % e, flush=True)


main()
