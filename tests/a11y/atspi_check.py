"""The window as a screen reader sees it, over the real accessibility bus.

Run inside a session bus with a display (tests/a11y/a11y.sh sets both up):
    atspi_check.py PROGRAM WORKDIR tree|values|link|focus
Exit 0: passed, 1: failed.
"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

TITLE = "Tallyfold v.1.0"
CONTACT = "tallyfold@example.org"
# Control, its spoken name, its role, and the caption of the label that names it.
INPUTS = [
    ("edt_name", "Name", "text", "Name"),
    ("edt_ext", "Extension", "text", "Ext."),
    ("ie_start", "Start", "spin button", "Start:"),
    ("ie_end", "End", "spin button", "End:"),
    ("ie_dpl", "Size", "spin button", "Size:"),
]


# How long anything may take to show up: a bound for a hang, never a speed.
LIVENESS = 60


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def pump(seconds=0.0):
    """Lets queued bus messages (events among them) arrive."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def within(seconds, probe):
    end = time.monotonic() + seconds
    while True:
        pump()
        try:
            result = probe()
        except Exception:  # the tree may be changing under us
            result = None
        if result:
            return result
        if time.monotonic() >= end:
            return None
        time.sleep(0.05)


def walk(acc):
    yield acc
    for child in acc:
        if child is not None:
            yield from walk(child)


def role(acc):
    # at-spi2-core 2.56 names the push button's role "button"; the tables keep the old name.
    if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return acc.getRoleName()


def relation_targets(acc, kind):
    targets = []
    for rel in acc.getRelationSet():
        if rel.getRelationType() == kind:
            targets += [rel.getTarget(i) for i in range(rel.getNTargets())]
    return targets


def has_state(acc, state):
    return acc.getState().contains(state)


class Session:
    def __init__(self, program, work):
        self.work = work
        self.base = os.path.join(work, "base")
        self.opened = os.path.join(work, "opened")
        os.makedirs(self.base, exist_ok=True)
        # The shell's opener, recorded instead of run.
        bindir = os.path.join(work, "bin")
        os.makedirs(bindir, exist_ok=True)
        opener = os.path.join(bindir, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % self.opened)
        os.chmod(opener, 0o755)
        env = dict(os.environ)
        env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
        self.log = open(os.path.join(work, "app.log"), "w")
        # What a screen reader announces a window by, as it comes up.
        self.activated = []
        pyatspi.Registry.registerEventListener(
            lambda e: self.activated.append((role(e.source), e.source.name)), "window:activate")
        self.proc = subprocess.Popen([program, self.base], env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.app = within(LIVENESS, self.find_app)
        check(self.app is not None, "the program never showed up on the accessibility bus")
        self.window = within(LIVENESS, self.find_window)
        check(self.window is not None, "no window named %r on the bus" % TITLE)
        self.wid = within(LIVENESS, lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Tallyfold v\\.1\\.0$"],
            capture_output=True, text=True).stdout.split()[:1])
        check(self.wid, "the window is not on the display")
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid[0]], check=True)
        check(within(LIVENESS, lambda: self.focused() is not None),
              "nothing has the focus at start")

    def find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "tallyfold":
                return app
        return None

    def find_window(self):
        for child in self.app:
            if child is not None and child.name == TITLE:
                return child
        return None

    def objects(self):
        # Fresh from the program each time, not from the bus client's cache.
        self.window.clearCache()
        return list(walk(self.window))

    def named(self, name, roles):
        found = [a for a in self.objects() if a.name == name and role(a) in roles]
        check(len(found) == 1, "expected one %s named %r, found %d" % (roles, name, len(found)))
        return found[0]

    def focused(self):
        for acc in self.objects():
            if has_state(acc, pyatspi.STATE_FOCUSED):
                return acc
        return None

    def keys(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(keys), check=True)
        pump(0.15)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
        pump(0.15)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def scenario_tree(s):
    w = s.window
    check(role(w) in ("dialog", "frame"), "the window is a %r" % role(w))
    check(within(LIVENESS, lambda: (role(w), TITLE) in s.activated),
          "no window:activate for the window: %r" % s.activated)
    everything = s.objects()
    check(not [a for a in everything if a.name == "."], "the decorative dot is announced")

    for _, name, kind, caption in INPUTS:
        field = s.named(name, [kind])
        label = s.named(caption, ["label"])
        by = relation_targets(field, pyatspi.RELATION_LABELLED_BY)
        check([t.name for t in by] == [caption],
              "%r is labelled by %r, not by %r" % (name, [t.name for t in by], caption))
        target = relation_targets(label, pyatspi.RELATION_LABEL_FOR)
        check([t.name for t in target] == [name],
              "label %r is for %r, not %r" % (caption, [t.name for t in target], name))

    # Nothing else reads as an input: no anonymous text fields are left.
    anonymous = [a for a in everything if role(a) in ("text", "spin button") and not a.name]
    check(not anonymous, "%d inputs without a name" % len(anonymous))
    check(len([a for a in everything if role(a) in ("text", "spin button")]) == 5,
          "not exactly five inputs")

    s.named("Name", ["radio button"])
    s.named("Extension", ["radio button"])
    s.named("Make IT!", ["push button"])
    s.named("Cancel", ["push button"])
    link = s.named(CONTACT, ["link"])
    check(not has_state(link, pyatspi.STATE_FOCUSABLE), "the link is focusable")


def value_of(acc):
    v = acc.queryValue()
    return (v.currentValue, v.minimumValue, v.maximumValue)


def scenario_values(s):
    start = s.named("Start", ["spin button"])
    end = s.named("End", ["spin button"])
    size = s.named("Size", ["spin button"])
    check(value_of(start) == (0, 0, 999), "Start reads %r" % (value_of(start),))
    check(value_of(end) == (0, 0, 999), "End reads %r" % (value_of(end),))
    check(value_of(size) == (1, 1, 3), "Size reads %r" % (value_of(size),))

    events = []

    def on_value(event):
        events.append((event.source.name, event.type))

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
    try:
        s.keys("Tab", "Tab")  # to Start
        s.type("7")
        # Typed digits do not count yet.
        check(value_of(start)[0] == 0, "typing alone changed Start to %r" % (value_of(start),))
        s.keys("Up")  # the typed 7 is what this step commits
        check(within(LIVENESS, lambda: value_of(start)[0] == 7), "7 then Up gives %r, not 7"
              % (value_of(start),))
        check(within(LIVENESS,
                     lambda: ("Start", "object:property-change:accessible-value") in events),
              "no value-changed event for Start after Up: %r" % events)
        s.keys("Up", "Prior")
        check(within(LIVENESS, lambda: value_of(start)[0] == 13), "Up, Page Up give %r"
              % (value_of(start),))

        s.keys("Tab")  # to End
        s.type("5000")
        s.keys("Tab")  # the exit commit clamps into the range
        check(within(LIVENESS, lambda: value_of(end)[0] == 999), "5000 in End reads %r"
              % (value_of(end),))

        events.clear()
        s.keys("Up", "Up", "Up")  # Size: 1 -> 3 and stays there
        check(within(LIVENESS, lambda: value_of(size) == (3, 1, 3)), "Size after three Ups: %r"
              % (value_of(size),))
        check(within(LIVENESS,
                     lambda: ("Size", "object:property-change:accessible-value") in events),
              "no value-changed event for Size: %r" % events)
        s.keys("End")
        check(within(LIVENESS, lambda: value_of(size)[0] == 1),
              "End key gives %r" % (value_of(size),))
    finally:
        pyatspi.Registry.deregisterEventListener(on_value, "object:property-change:accessible-value")


def scenario_link(s):
    link = s.named(CONTACT, ["link"])
    action = link.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(names, "the link has no action")
    index = next((i for i, n in enumerate(names) if n.lower() in ("press", "click", "jump")), None)
    check(index is not None, "no press action among %r" % names)
    before = s.focused().name
    check(action.doAction(index), "the press action was refused")
    opened = lambda: os.path.exists(s.opened) and open(s.opened).read()  # noqa: E731
    check(within(LIVENESS, opened), "the press opened nothing")
    # URLs spell their scheme in lower case.
    check(opened().lower() == "mailto:%s\n" % CONTACT, "opened %r" % opened())
    check(s.proc.poll() is None, "the program ended")
    check(s.focused().name == before, "the focus moved")


def scenario_focus(s):
    cycle = [("Extension", "text"), ("Start", "spin button"), ("End", "spin button"),
             ("Size", "spin button"), ("Name", "radio button"), ("Make IT!", "push button"),
             ("Cancel", "push button"), ("Name", "text")]

    def now():
        f = s.focused()
        return (f.name, role(f)) if f is not None else None

    check(within(LIVENESS, lambda: now() == ("Name", "text")), "first focus on %r" % (now(),))
    # Backwards first, so that the group is entered from behind before it ever had the
    # focus; "Name" is the chosen placement.
    for expected in reversed(cycle[:-1]):
        s.keys("shift+Tab")
        check(within(LIVENESS, lambda: now() == expected),
              "Shift+Tab: %r, expected %r" % (now(), expected))
    s.keys("shift+Tab")
    check(within(LIVENESS, lambda: now() == ("Name", "text")), "back to %r" % (now(),))
    for expected in cycle:
        s.keys("Tab")
        check(within(LIVENESS, lambda: now() == expected),
              "Tab: %r, expected %r" % (now(), expected))
    # Choose "Extension" with an arrow; both directions now stop there.
    s.keys("Tab", "Tab", "Tab", "Tab", "Tab", "Down")
    check(within(LIVENESS, lambda: now() == ("Extension", "radio button")), "Down: %r" % (now(),))
    s.keys("Tab", "shift+Tab")
    check(within(LIVENESS, lambda: now() == ("Extension", "radio button")), "back: %r" % (now(),))
    s.keys("shift+Tab", "Tab")
    check(within(LIVENESS, lambda: now() == ("Extension", "radio button")), "forth: %r" % (now(),))


def switch_accessibility_on():
    """As a desktop's setting does. The toolkit joins the accessibility bus only while
    org.a11y.Status says IsEnabled (or ScreenReaderEnabled) when it starts; Debian's bus
    launcher says so already, but that is a default of the machine, not of the test."""
    Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
        None, Gio.DBusCallFlags.NONE, 5000, None)


def main():
    program, work, scenario = sys.argv[1:4]
    switch_accessibility_on()
    s = None
    try:
        s = Session(program, work)
        globals()["scenario_" + scenario](s)
    except Failed as e:
        print("a11y %s: FAILED: %s" % (scenario, e), file=sys.stderr)
        if s is not None:
            s.close()
            with open(os.path.join(work, "app.log")) as f:
                sys.stderr.write(f.read())
        return 1
    finally:
        if s is not None:
            s.close()
    print("a11y %s: passed" % scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
