#!/usr/bin/env python3
"""wayland-log.py's unanswered frames, on protocol logs as the program writes them: Qt's
lines and those of the key map's own connection, whose numbers are its own."""
import os
import subprocess
import sys
import tempfile

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wayland-log.py")

FRAME = "[ 1.000]  -> wl_surface@3.frame(new id wl_callback@32)"
ANSWER = "[ 2.000] wl_callback@32.done(7397690)"
GONE = "[ 3.000]  -> wl_surface@3.destroy()"
UNANSWERED = "wl_surface@3 went with wl_callback@32 unanswered"
DISCARDED = "[ 2.000] discarded [unknown]@32.[event 0](0 fd, 12 byte)"
# The key map's connection starts up and asks for the keymap at a key: its callback has
# the id of Qt's frame.
OTHER_START = ["[ 1.100]  -> wl_display@1.get_registry(new id wl_registry@2)",
               "[ 1.200]  -> wl_display@1.sync(new id wl_callback@3)",
               "[ 1.300] wl_callback@3.done(31)"]
OTHER_ASKS = "[ 1.400]  -> wl_display@1.sync(new id wl_callback@32)"
OTHER_ANSWER = "[ 1.500] wl_callback@32.done(32)"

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
    ("the id used again by Qt once answered",
     [FRAME, ANSWER, "[ 2.500] wl_display@1.delete_id(32)", FRAME, GONE], UNANSWERED),
    # Qt lets some of its round trips go before the answer, which it then logs as discarded.
    ("a round trip of Qt's let go, then its id a frame answered",
     ["[ 0.500]  -> wl_display@1.sync(new id wl_callback@32)", DISCARDED,
      "[ 0.700] wl_display@1.delete_id(32)", FRAME, ANSWER, GONE], ""),
    ("a frame let go, answered before its surface goes", [FRAME, DISCARDED, GONE], ""),
    ("a frame let go, answered after its surface went", [FRAME, GONE, DISCARDED], UNANSWERED),
]

failed = 0
with tempfile.TemporaryDirectory() as work:
    log = os.path.join(work, "app.log")
    for name, lines, want in CASES:
        with open(log, "w") as f:
            f.write("\n".join(lines) + "\n")
        got = subprocess.run([sys.executable, READER, "unanswered", log], check=True,
                             capture_output=True, text=True).stdout.strip()
        if got != want:
            print("FAILED: %s: %r, not %r" % (name, got, want))
            failed += 1
print("%d of %d cases failed" % (failed, len(CASES)) if failed else "passed")
sys.exit(1 if failed else 0)
