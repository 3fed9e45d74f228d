#!/usr/bin/env python3
"""wayland-log.py on protocol logs as the program writes them: a window and its box, the
size of a window of Qt 6.8's, and the unanswered frames among Qt's lines and those of the key map's own connection, whose
numbers are its own. Each case runs in libwayland's two forms: before 1.23 (interface@id)
and from 1.23 on (interface#id, and the object's event queue after the time where it has
a name)."""
import os
import subprocess
import sys
import tempfile

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wayland-log.py")

# A line: the queue its object is on (None for Qt's frame queue, which has no name, and for
# an answer to a callback already let go), and its text in the form before 1.23.
DEFAULT, DISPLAY = "Default Queue", "Display Queue"
FRAME = (None, "[ 1.000]  -> wl_surface@3.frame(new id wl_callback@32)")
ANSWER = (None, "[ 2.000] wl_callback@32.done(7397690)")
GONE = (DEFAULT, "[ 3.000]  -> wl_surface@3.destroy()")
UNANSWERED = "wl_surface@3 went with wl_callback@32 unanswered"
DISCARDED = (None, "[ 2.000] discarded [unknown]@32.[event 0](0 fd, 12 byte)")
# The key map's connection starts up and asks for the keymap at a key: its callback has
# the id of Qt's frame.
OTHER_START = [(DEFAULT, "[ 1.100]  -> wl_display@1.get_registry(new id wl_registry@2)"),
               (DEFAULT, "[ 1.200]  -> wl_display@1.sync(new id wl_callback@3)"),
               (DEFAULT, "[ 1.300] wl_callback@3.done(31)")]
OTHER_ASKS = (DEFAULT, "[ 1.400]  -> wl_display@1.sync(new id wl_callback@32)")
OTHER_ANSWER = (DEFAULT, "[ 1.500] wl_callback@32.done(32)")
QT_ASKS = (DEFAULT, "[ 0.500]  -> wl_display@1.sync(new id wl_callback@32)")
DELETED = (DISPLAY, "[ 2.500] wl_display@1.delete_id(32)")

# name, lines, what the reader says: one answer for both forms, or one for each.
CASES = [
    ("a frame answered before its surface goes", [FRAME, ANSWER, GONE], ""),
    ("a frame unanswered when its surface goes", [FRAME, GONE], UNANSWERED),
    ("the id answered again after it went", [FRAME, GONE, ANSWER], UNANSWERED),
    ("the other connection's answer to its own callback of that id",
     [FRAME] + OTHER_START + [OTHER_ASKS, OTHER_ANSWER, GONE], UNANSWERED),
    ("its callback asked for before the frame",
     OTHER_START + [OTHER_ASKS, FRAME, OTHER_ANSWER, GONE], UNANSWERED),
    ("both answered, the frame first", [FRAME, OTHER_ASKS, ANSWER, OTHER_ANSWER, GONE], ""),
    ("both answered, the frame last", [FRAME, OTHER_ASKS, OTHER_ANSWER, ANSWER, GONE], ""),
    # Only the queue says that the first answer was the frame's: before 1.23 it goes to
    # the callback that is no frame, which cannot happen so (the module's docstring).
    ("the frame answered, its surface gone before the other's answer",
     [FRAME, OTHER_ASKS, ANSWER, GONE, OTHER_ANSWER], {"1.21": UNANSWERED, "1.23": ""}),
    ("the id used again by Qt once answered", [FRAME, ANSWER, DELETED, FRAME, GONE], UNANSWERED),
    # Qt lets some of its round trips go before the answer, which it then logs as discarded.
    ("a round trip of Qt's let go, then its id a frame answered",
     [QT_ASKS, DISCARDED, DELETED, FRAME, ANSWER, GONE], ""),
    ("a round trip of Qt's destroyed, its answer discarded, then a frame of its id",
     [QT_ASKS, (DEFAULT, "[ 0.600] discarded wl_callback@32.done(5)"), DELETED, FRAME, GONE],
     UNANSWERED),
    ("a frame let go, answered before its surface goes", [FRAME, DISCARDED, GONE], ""),
    ("a frame let go, answered after its surface went", [FRAME, GONE, DISCARDED], UNANSWERED),
]


# The window, at scale 2, and its box, which takes the keyboard.
WINDOWS = [(DEFAULT, "[ 1.000]  -> " + text) for text in [
    "xdg_wm_base@3.get_xdg_surface(new id xdg_surface@29, wl_surface@27)",
    "xdg_surface@29.get_toplevel(new id xdg_toplevel@30)",
    "xdg_toplevel@30.set_min_size(215, 285)",
    "xdg_toplevel@30.set_max_size(215, 285)",
    'xdg_toplevel@30.set_title("Tallyfold v.1.0")',
    'xdg_toplevel@30.set_app_id("org.example.Tallyfold")',
    "wl_surface@27.set_buffer_scale(2)",
    "xdg_surface@29.set_window_geometry(0, 0, 215, 285)",
    "wl_shm_pool@33.create_buffer(new id wl_buffer@34, 0, 430, 570, 1720, 0)",
    "wl_surface@27.attach(wl_buffer@34, 0, 0)",
    "xdg_wm_base@3.get_xdg_surface(new id xdg_surface@41, wl_surface@40)",
    "xdg_surface@41.get_toplevel(new id xdg_toplevel@42)",
    'xdg_toplevel@42.set_title("Error")',
    "xdg_toplevel@42.set_parent(xdg_toplevel@30)",
    "wl_shm_pool@33.create_buffer(new id wl_buffer@43, 0, 200, 100, 800, 0)",
    "wl_surface@40.attach(wl_buffer@43, 0, 0)"]] + [
    (DEFAULT, "[ 2.000] wl_keyboard@23.enter(5, wl_surface@40, array[0])")]
MAIN, BOX = "xdg_toplevel@30:2", "xdg_toplevel@42:12"
WINDOW_CASES = [
    (["windows", "."], MAIN + "\n" + BOX),
    (["windows", "^Error$"], BOX),
    (["title", MAIN], "Tallyfold v.1.0"),
    (["app_id", MAIN], "org.example.Tallyfold"),
    (["parent", BOX], MAIN),
    (["parent", MAIN], ""),
    (["size", MAIN], "430x570"),
    (["focused"], BOX),
]



def sent(*texts):
    return [(DEFAULT, "[ 1.000]  -> " + text) for text in texts]


def heard(*texts):
    return [(DEFAULT, "[ 1.000] " + text) for text in texts]


# Qt 6.8's window: on a surface of the window's size drawn at the scale the compositor asks
# for, and with the frame Qt draws where the compositor draws none.
TOPLEVEL = sent("xdg_wm_base@3.get_xdg_surface(new id xdg_surface@29, wl_surface@27)",
                "xdg_surface@29.get_toplevel(new id xdg_toplevel@30)",
                "wp_fractional_scale_manager_v1@12.get_fractional_scale("
                "new id wp_fractional_scale_v1@28, wl_surface@27)",
                "xdg_toplevel@30.set_min_size(215, 285)", "xdg_toplevel@30.set_max_size(215, 285)",
                "wp_viewporter@11.get_viewport(new id wp_viewport@32, wl_surface@27)")
WINDOW = "xdg_toplevel@30:2"
AT_150 = TOPLEVEL + sent("wp_viewport@32.set_destination(215, 285)",
                         "xdg_surface@29.set_window_geometry(0, 0, 215, 285)") + heard(
    "wp_fractional_scale_v1@28.preferred_scale(180)")
FRAMED = TOPLEVEL + sent("wp_viewport@32.set_destination(237, 345)",
                         "xdg_toplevel@30.set_min_size(217, 325)",
                         "xdg_toplevel@30.set_max_size(217, 325)",
                         "xdg_surface@29.set_window_geometry(10, 10, 217, 325)") + heard(
    "wp_fractional_scale_v1@28.preferred_scale(120)")


def drawn(width, height):
    return sent("wl_shm_pool@33.create_buffer(new id wl_buffer@34, 0, %d, %d, %d, 0)"
                % (width, height, 4 * width), "wl_surface@27.attach(wl_buffer@34, 0, 0)")


SIZE_CASES = [
    ("at 1.5, drawn at it", AT_150 + drawn(323, 428), "323x428"),
    ("at 1.5, the last picture still at 1", AT_150 + drawn(215, 285), ""),
    ("with its frame and shadow", FRAMED + drawn(237, 345), "215x285"),
    ("with its frame, grown once drawn", FRAMED + drawn(237, 345) + sent(
        "xdg_toplevel@30.set_min_size(227, 325)", "xdg_toplevel@30.set_max_size(227, 325)",
        "xdg_surface@29.set_window_geometry(10, 10, 227, 325)",
        "wp_viewport@32.set_destination(247, 345)") + drawn(247, 345), "225x285"),
    ("its frame outside the picture", FRAMED + drawn(217, 325), ""),
]


def written(lines, form):
    """The log's lines as libwayland of that form writes them."""
    if form == "1.21":
        return [text for queue, text in lines]
    out = []
    for queue, text in lines:
        stamp, rest = text.split("] ", 1)
        out.append(stamp + "] " + ("{%s} " % queue if queue else "") + rest.replace("@", "#"))
    return out


failed = total = 0


def check(name, form, lines, command, expected):
    global failed, total
    total += 1
    with open(log, "w") as f:
        f.write("\n".join(written(lines, form)) + "\n")
    run = subprocess.run([sys.executable, READER, command[0], log] + command[1:],
                         capture_output=True, text=True)
    got = run.stdout.strip() if run.returncode == 0 else "exit %d: %s" % (
        run.returncode, run.stderr.strip())
    if got != expected:
        print("FAILED: %s (libwayland %s): %r, not %r" % (name, form, got, expected))
        failed += 1


with tempfile.TemporaryDirectory() as work:
    log = os.path.join(work, "app.log")
    for form in ("1.21", "1.23"):
        for command, want in WINDOW_CASES:
            check(" ".join(command), form, WINDOWS, command, want)
        for name, lines, want in SIZE_CASES:
            check("size " + name, form, lines, ["size", WINDOW], want)
        for name, lines, want in CASES:
            check(name, form, lines, ["unanswered"], want[form] if isinstance(want, dict) else want)
print("%d of %d cases failed" % (failed, total) if failed else "passed")
sys.exit(1 if failed else 0)
