"""Drives a file manager over the accessibility bus and xdotool (run by real.sh):
    real_menu.py WORKDIR pcmanfm|nemo
Exit 0: passed, 1: failed."""
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

LABEL = "Make numbered folders here…"
SERIES = ["disc01", "disc02", "disc03"]


# How long anything may take to show up: a bound for a hung program, never a speed.
LIVENESS = 60


class Failed(Exception):
    pass


def within(seconds, probe):
    end = time.monotonic() + seconds
    while True:
        try:
            result = probe()
        except Exception:  # windows and menus come and go under us
            result = None
        if result:
            return result
        if time.monotonic() >= end:
            return None
        time.sleep(0.1)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=False).stdout


def walk(acc):
    yield acc
    for child in acc:
        if child is not None:
            yield from walk(child)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def find_menu_item(app):
    for acc in walk(app):
        if acc.getRoleName() == "menu item" and acc.name == LABEL and showing(acc):
            return acc
    return None


def run_tallyfold():
    """Makes the typical series in the window that just opened, as e2e.sh does."""
    wid = within(LIVENESS, lambda: xdotool("search", "--onlyvisible", "--name", "^Tallyfold v\\.1\\.0$").split())
    if not wid:
        raise Failed("the Tallyfold window did not appear")
    xdotool("windowactivate", "--sync", wid[0])
    for step in (["type", "--delay", "30", "disc"], ["key", "--delay", "30", "Tab", "Tab"],
                 ["type", "1"], ["key", "Tab"], ["type", "3"],
                 ["key", "--delay", "30", "Tab", "Up", "Return"]):
        xdotool(*step)
    gone = lambda: not xdotool("search", "--onlyvisible", "--name", "^Tallyfold v\\.1\\.0$").split()
    if not within(LIVENESS, gone):
        raise Failed("the Tallyfold window did not close")


def listing(path):
    return sorted(e for e in os.listdir(path))


def main():
    work, fm_name = sys.argv[1:3]
    Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
        None, Gio.DBusCallFlags.NONE, 5000, None)
    folder = os.path.join(work, "my series -x é")
    inner = os.path.join(folder, "-y ü")
    os.makedirs(inner)
    # PCManFM is GTK 2, which loads the accessibility bridge only when asked.
    env = dict(os.environ, GTK_MODULES="gail:atk-bridge")
    log = open(os.path.join(work, "fm.log"), "w")
    fm = subprocess.Popen([fm_name, folder], env=env, stdout=log, stderr=subprocess.STDOUT, cwd=work)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        app = within(LIVENESS, lambda: next(a for a in desktop if a is not None and a.name == fm_name))
        if app is None:
            raise Failed(f"{fm_name} never showed up on the accessibility bus")
        wid = within(LIVENESS, lambda: xdotool("search", "--onlyvisible", "--name", "^my series -x é$").split())
        if not wid:
            raise Failed(f"no {fm_name} window for the folder")
        # The folder is read after the window shows: keys before that select nothing.
        loaded = lambda: any(re.search(r"\b1 item\b", a.name or "") for a in walk(app))
        if not within(LIVENESS, loaded):
            raise Failed("the status bar never counted the one item")
        xdotool("windowactivate", "--sync", wid[0])
        geometry = dict(line.split("=") for line in
                        xdotool("getwindowgeometry", "--shell", wid[0]).split())
        x, y = int(geometry["X"]), int(geometry["Y"])
        w, h = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

        # A click low on the right, away from the icons at the top left, selects nothing.
        click = ["mousemove", str(x + w - 60), str(y + h - 60), "click", "1"]
        cases = [
            # The folder in it, the one item, selected from the keyboard, and its menu.
            ("the folder -y ü", inner, click + ["key", "Home"], True, ["key", "Menu"]),
            ("the background", folder, click, False, ["click", "3"]),
        ]
        for where, target, select, selected, open_menu in cases:
            xdotool("windowactivate", "--sync", wid[0])
            xdotool(*select)
            # The status bar names the folder while it is selected.
            if not within(LIVENESS, lambda: any('"-y ü"' in (a.name or "") for a in walk(app)) == selected):
                raise Failed(f"the folder -y ü is {'not ' if selected else ''}selected")
            xdotool(*open_menu)
            item = within(LIVENESS, lambda: find_menu_item(app))
            if item is None:
                raise Failed(f"no '{LABEL}' on the menu of {where}")
            item.queryAction().doAction(0)
            run_tallyfold()
            made = [e for e in listing(target) if e != "-y ü"]
            if made != SERIES:
                raise Failed(f"from the menu of {where}, {target} holds {made}")
            print(f"{fm_name}: from the menu of {where}: {' '.join(made)}")
    except Failed as e:
        print(f"{fm_name}: FAILED: {e}", file=sys.stderr)
        log.flush()
        with open(os.path.join(work, "fm.log")) as f:
            sys.stderr.write(f"--- {fm_name}'s output:\n" + f.read())
        return 1
    finally:
        fm.terminate()
        fm.wait()
    print(f"{fm_name}: passed")
    return 0


sys.exit(main())
