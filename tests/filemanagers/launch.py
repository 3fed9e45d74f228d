#!/usr/bin/python3
"""Starts the command of one menu entry as its file manager would, on the folder given
as the argument: FM_FORMAT (kio, nemo, fma, nautilus), FM_FILE, FM_CASE (folder or
background), FM_SLASH=1 for the folder written with a trailing slash, and FM_ELSEWHERE,
the directory it runs in, as a file manager runs in wherever it was started.
    launch.py --check    exits 77, saying what to install, where FM_FORMAT cannot be read"""
import os
import sys
import time

import menus

if sys.argv[1:] == ["--check"]:
    if os.environ["FM_FORMAT"] == "nautilus":
        menus.require_nautilus()
    sys.exit(0)

folder = sys.argv[-1].rstrip("/") + ("/" if os.environ.get("FM_SLASH") == "1" else "")
fmt, path, case = os.environ["FM_FORMAT"], os.environ["FM_FILE"], os.environ["FM_CASE"]
os.chdir(os.environ["FM_ELSEWHERE"])

if fmt == "nautilus":
    # Nautilus lives on after the click: wait here until what it started has ended.
    menus.nautilus_items(path, case, folder).activate()
    me = str(os.getpid())

    def children():
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[1] == me:
                        yield pid
            except OSError:
                pass

    time.sleep(0.2)
    while any(children()):
        time.sleep(0.1)
    sys.exit(0)

icon, argv = menus.FORMATS[fmt](path, case, folder)
if icon != menus.ICON:
    sys.exit(f"launch: icon {icon!r}")
print("launch:", argv, file=sys.stderr)
os.execvp(argv[0], argv)
