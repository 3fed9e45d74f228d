#!/usr/bin/env python3
"""sway's window tree (swaymsg -t get_tree) on stdin: sway-tree.py TITLE_REGEX.

Prints "CON_ID X,Y WxH" for each visible window whose title matches, by ascending id,
which is the order sway took them in."""
import json
import re
import sys

found = []


def walk(node):
    if node.get("pid") and node.get("visible") and re.search(sys.argv[1], node.get("name") or ""):
        r = node["rect"]
        found.append((node["id"], "%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"])))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)


walk(json.load(sys.stdin))
for con, place in sorted(found):
    print(con, place)
