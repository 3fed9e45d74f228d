#!/usr/bin/python3
"""Checks one shipped menu entry in its file manager's format:
    check_format.py FORMAT FILE
kio and fma files are desktop entries with keys of their own: desktop-file-validate
checks their syntax, and only its complaints about those keys are let through. Every
file is then read as its file manager reads it, for a folder and for the background."""
import shutil
import subprocess
import sys

import menus

fmt, path = sys.argv[1], sys.argv[2]

# What desktop-file-validate says of keys that are right in these formats only.
FOREIGN = {
    "kio": [
        'key "MimeType" is present in group "Desktop Entry", but the type is "Service"',
        'key "Actions" is present in group "Desktop Entry", but the type is "Service"',
    ],
    "fma": [
        'value "Action" for key "Type" in group "Desktop Entry" is not a registered type',
        'file contains key "TargetContext" in group "Desktop Entry", but keys extending',
        'file contains key "TargetLocation" in group "Desktop Entry", but keys extending',
        'file contains key "Profiles" in group "Desktop Entry", but keys extending',
    ],
}

problems = []
if fmt in FOREIGN:
    if shutil.which("desktop-file-validate") is None:
        menus.skip("desktop-file-validate is missing (install desktop-file-utils)")
    out = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    for line in (out.stdout + out.stderr).splitlines():
        if not any(allowed in line for allowed in FOREIGN[fmt]):
            problems.append(line)

folder = "/srv/my series -x é"
try:
    if fmt == "nemo":
        if not path.endswith(".nemo_action"):
            problems.append("Nemo reads only files named *.nemo_action")
        kf = menus.keyfile(path)
        for key in ("Name", "Exec", "Selection", "Extensions", "Icon-Name"):
            menus.get(kf, "Nemo Action", key)
        # One file is for one case: a folder or the background.
        shown = []
        for case in ("folder", "background"):
            try:
                menus.nemo(path, case, folder)
                shown.append(case)
            except menus.FormatError:
                pass
        if len(shown) != 1:
            problems.append(f"shown for {shown or 'nothing'}")
        cases = shown
    else:
        cases = ["folder", "background"]
    for case in cases:
        if fmt == "nautilus":
            item = menus.nautilus_items(path, case, folder)
            if item.props.icon != menus.ICON:
                problems.append(f"{case}: icon {item.props.icon!r}")
            continue
        icon, argv = menus.FORMATS[fmt](path, case, folder)
        if icon != menus.ICON:
            problems.append(f"{case}: icon {icon!r}")
        if folder not in argv:
            problems.append(f"{case}: the folder is not one argument of {argv}")
    if fmt == "nautilus":
        # Nothing for a file, for two folders or for a remote place.
        provider = menus.load_nautilus_extension(path)

        class File(menus.FakeFileInfo):
            def is_directory(self):
                return False

        class Remote(menus.FakeFileInfo):
            def get_location(self):
                return menus.Gio.File.new_for_uri("sftp://host/srv")

        for label, items in (
            ("a file", provider.get_file_items([File(folder)])),
            ("two folders", provider.get_file_items([menus.FakeFileInfo(folder)] * 2)),
            ("a remote folder", provider.get_background_items(Remote(folder))),
        ):
            if items:
                problems.append(f"offered on {label}")
except menus.FormatError as e:
    problems.append(str(e))

for p in problems:
    print(f"check_format {fmt} {path}: {p}", file=sys.stderr)
sys.exit(1 if problems else 0)
