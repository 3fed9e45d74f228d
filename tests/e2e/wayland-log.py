#!/usr/bin/env python3
"""What a Qt program told its Wayland compositor, and heard back, from its protocol log
(WAYLAND_DEBUG=1 on its standard error): wayland-log.py COMMAND LOG [ARG].

A window is one xdg_toplevel, named "xdg_toplevel@N:LINE" after its protocol object and the
log line that made it (the program reuses object numbers). It is up from the first
picture it attaches until it goes.
  windows REGEX  the windows up whose title matches, oldest first
  focused        the window that holds the keyboard
  title ID, app_id ID, parent ID   what the window said of itself
  size ID        "WxH": its fixed size, less the frame Qt draws around it, times the scale
                 it draws at, once its last picture has that scale's size
  unanswered     each window that went with a frame of its still unanswered
  summary        every window, for a test that waited in vain

The program has one connection, Qt's. The key map's keyboard (platform/widgets/XkbKeymap.cpp)
is on it, on an event queue of its own, whose events are logged when a key reads them; it
makes no surfaces. Earlier builds logged a second connection of the key map's own, with
numbers of its own, so one wl_callback id may be live in both at once: the reading allows
for it still.
From libwayland 1.23 on, an object is interface#id (before, interface@id) and a line names
the event queue of its object, which a new callback shares: "{Default Queue}" in both
connections, nothing for Qt's frame queue. There a frame counts as answered only by an
answer on its own queue, so never by the other connection's.
Before, an answer does not say whose it is: it answers a callback that is no frame first,
and a frame counts as answered only by as many answers as there are callbacks of its id.
(The other connection's round trip holds the main thread, where Qt destroys its surfaces,
so no surface goes between its callback's two answers.)
An answer to a callback already let go names no queue in either form.

The fixed size is the minimum and maximum size the window gives, which Qt 6.5 and later
give with the frame Qt draws where the compositor draws none (mutter's), as the protocol
asks: the frame is what Qt adds to the first size it gave before the window's first
picture. Qt 6.4 draws at the output's whole scale (wl_surface.set_buffer_scale); later ones
at the scale the compositor asks for (wp_fractional_scale_v1, 120 for 1), on a surface of
their window's size (wp_viewport.set_destination)."""
import re
import sys

START = r"^\[[ 0-9.]*\] (?:\{(?P<queue>[^}]*)\} )?"
LINE = re.compile(START + r"(?P<out> -> )?(?P<iface>\w+)(?P<form>[@#])(?P<id>\d+)\.(?P<msg>\w+)\((?P<args>.*)\)$")
# An answer to a callback the client had let go (Qt does so with some of its round
# trips): a wl_callback's first event, of one 32-bit argument.
DISCARDED = re.compile(START + r"discarded (\[unknown\][@#](?P<zombie>\d+)\.\[event 0\]\(0 fd, 12 byte\)"
                       r"|wl_callback(?P<form>[@#])(?P<callback>\d+)\.done\(.*\))$")
# The queue of a line whose form names none, or of an answer to a callback already let go.
ANY = "any queue"


def queue_of(m):
    """The line's queue: its name, None for one without a name, or ANY where it cannot say."""
    return m["queue"] if m["form"] == "#" else ANY


class Window:
    def __init__(self, obj, line, surface):
        self.name = "xdg_toplevel@%s:%d" % (obj, line)
        self.surface = surface
        self.title = self.app_id = self.parent = None
        self.min_size = self.max_size = self.geometry = None
        self.first_size = self.frame = None
        self.up = self.gone = False
        self.buffer = None


def answered(state, queue, callback):
    keys = [(queue, callback)] if queue is not ANY else [
        k for k in state["callbacks"] if k[1] == callback]
    waiting = [(k, s) for k in keys for s in state["callbacks"].get(k, [])]
    if waiting:
        key, surface = next((w for w in waiting if w[1] is None), waiting[0])
        state["callbacks"][key].remove(surface)
        if not state["callbacks"][key]:
            del state["callbacks"][key]


def read(path):
    windows, live = [], {}  # live: xdg_toplevel object -> Window
    xdg_surfaces, buffers, scales, by_surface = {}, {}, {}, {}
    # wp_viewport and wp_fractional_scale_v1 object -> its surface; the surface's size (a
    # viewport's destination) and the scale the compositor asks of it
    viewports, fractions, sizes, fractional = {}, {}, {}, {}
    # callbacks: (queue, id) of each live wl_callback -> the surface of each callback of that
    # id on that queue still unanswered, None for one that is no frame
    state = {"focus": None, "callbacks": {}, "unanswered": []}
    for number, text in enumerate(open(path, errors="replace"), 1):
        m = LINE.match(text.rstrip("\n"))
        if not m:
            d = DISCARDED.match(text.rstrip("\n"))
            if d:
                answered(state, queue_of(d), d["zombie"] or d["callback"])
            continue
        iface, obj, msg, args, out = m["iface"], m["id"], m["msg"], m["args"], bool(m["out"])
        ids = re.findall(r"[@#](\d+)", args)
        numbers = [int(n) for n in re.findall(r"(?<![@#\w])-?\d+", args)]
        if out and iface == "xdg_wm_base" and msg == "get_xdg_surface":
            xdg_surfaces[ids[0]] = ids[1]
        elif out and iface == "xdg_surface" and msg == "get_toplevel":
            w = Window(ids[0], number, xdg_surfaces.get(obj))
            w.xdg_surface = obj
            windows.append(w)
            live[ids[0]] = w
            by_surface[w.surface] = w
        elif out and iface == "xdg_toplevel" and obj in live:
            w = live[obj]
            if msg == "set_title":
                w.title = re.match(r'"(.*)"$', args)[1]
            elif msg == "set_app_id":
                w.app_id = re.match(r'"(.*)"$', args)[1]
            elif msg == "set_parent":
                w.parent = live[ids[0]].name if ids and ids[0] in live else None
            elif msg == "set_min_size":
                w.min_size = tuple(numbers)
            elif msg == "set_max_size":
                w.max_size = tuple(numbers)
                if w.first_size is None:
                    w.first_size = w.max_size
            elif msg == "destroy":
                w.gone = True
                w.up = False
                del live[obj]
                if by_surface.get(w.surface) is w:
                    del by_surface[w.surface]
        elif out and iface == "xdg_surface" and msg == "set_window_geometry":
            for w in live.values():
                if w.xdg_surface == obj:
                    w.geometry = tuple(numbers)
        elif out and iface == "wl_shm_pool" and msg == "create_buffer":
            buffers[ids[0]] = tuple(numbers[1:3])
        elif out and iface == "wl_surface" and msg == "set_buffer_scale":
            scales[obj] = numbers[0]
        elif out and iface == "wp_viewporter" and msg == "get_viewport":
            viewports[ids[0]] = ids[1]
        elif out and iface == "wp_viewport" and msg == "set_destination" and obj in viewports:
            sizes[viewports[obj]] = tuple(numbers) if numbers[0] > 0 else None
        elif out and iface == "wp_fractional_scale_manager_v1" and msg == "get_fractional_scale":
            fractions[ids[0]] = ids[1]
        elif not out and iface == "wp_fractional_scale_v1" and msg == "preferred_scale":
            fractional[fractions.get(obj)] = numbers[0] / 120
        elif out and iface == "wl_surface" and msg == "attach":
            w = by_surface.get(obj)
            if w is not None:
                if ids and w.frame is None and w.max_size is not None:
                    w.frame = tuple(a - b for a, b in zip(w.max_size, w.first_size))
                w.up = bool(ids)
                w.buffer = (buffers.get(ids[0]), scales.get(obj, 1), sizes.get(obj),
                            fractional.get(obj)) if ids else None
        elif out and (new := re.search(r"new id wl_callback[@#](\d+)", args)):
            frame = obj if iface == "wl_surface" and msg == "frame" else None
            state["callbacks"].setdefault((queue_of(m), new[1]), []).append(frame)
        elif not out and iface == "wl_callback" and msg == "done":
            answered(state, queue_of(m), obj)
        elif out and iface == "wl_surface" and msg == "destroy":
            for (queue, callback), waiting in list(state["callbacks"].items()):
                while obj in waiting:
                    state["unanswered"].append(
                        "wl_surface@%s went with wl_callback@%s unanswered" % (obj, callback))
                    waiting.remove(obj)
                if not waiting:
                    del state["callbacks"][queue, callback]
            by_surface.pop(obj, None)
            if state["focus"] == obj:
                state["focus"] = None
        elif not out and iface == "wl_keyboard" and msg == "enter":
            state["focus"] = ids[0] if ids else None
        elif not out and iface == "wl_keyboard" and msg == "leave":
            if ids and state["focus"] == ids[0]:
                state["focus"] = None
    return windows, by_surface, state


def scaled(n, scale):
    """n at scale, rounded as Qt rounds a size (halves up)."""
    return int(n * scale + 0.5)


def size(w):
    if w.max_size is None or w.max_size != w.min_size or w.buffer is None or w.frame is None:
        return None
    drawn, scale, surface, asked = w.buffer
    if drawn is None or w.geometry is None:
        return None
    x, y, width, height = w.geometry
    if surface is not None and asked is not None:
        # The picture is the surface's at the scale asked, and the window's geometry (its
        # frame included, where Qt draws one) lies within the surface (its shadow around).
        scale = asked
        if drawn != (scaled(surface[0], scale), scaled(surface[1], scale)):
            return None
        if x < 0 or y < 0 or x + width > surface[0] or y + height > surface[1]:
            return None
    elif drawn != (width * scale, height * scale):
        # The picture covers the window's geometry (its own frame included, where it draws one).
        return None
    fixed = [a - b for a, b in zip(w.max_size, w.frame)]
    return "%dx%d" % (scaled(fixed[0], scale), scaled(fixed[1], scale))


def main():
    command, path, *rest = sys.argv[1:]
    windows, by_surface, state = read(path)
    named = {w.name: w for w in windows}
    if command == "windows":
        for w in windows:
            if w.up and re.search(rest[0], w.title or ""):
                print(w.name)
    elif command == "focused":
        w = by_surface.get(state["focus"])
        if w is not None and w.up:
            print(w.name)
    elif command in ("title", "app_id", "parent", "size"):
        w = named.get(rest[0])
        if w is None:
            sys.exit("no window " + rest[0])
        value = size(w) if command == "size" else getattr(w, command)
        if value is not None:
            print(value)
    elif command == "unanswered":
        print("\n".join(state["unanswered"]))
    elif command == "summary":
        focus = by_surface.get(state["focus"])
        for w in windows:
            print("%s %s title=%r app_id=%r parent=%s picture=%s%s" % (
                w.name, "up" if w.up else "gone" if w.gone else "not up", w.title, w.app_id,
                w.parent, w.buffer, " (has the keyboard)" if w is focus else ""))
        frames = {c: s for (q, c), waiting in state["callbacks"].items() for s in waiting if s}
        print("frames asked for and not answered yet:", frames or "none")
    else:
        sys.exit("unknown command " + command)


main()
