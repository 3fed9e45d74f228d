# "Make numbered folders here…" in Nautilus, on a folder and on the background of an
# open folder. nautilus-python (python3-nautilus) loads it from
# /usr/share/nautilus-python/extensions/.
import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GObject, Nautilus  # noqa: E402

LABEL = "Make numbered folders here…"
ICON = "org.example.Tallyfold"


def local_folder(info):
    """The folder's local path, or None for a file or a remote location."""
    if not info.is_directory():
        return None
    location = info.get_location()
    return location.get_path() if location is not None else None


def start_in(folder):
    # The folder is both the last argument and the working directory. The path is
    # absolute, so it is never taken for --help or --version.
    launcher = Gio.SubprocessLauncher.new(Gio.SubprocessFlags.NONE)
    launcher.set_cwd(folder)
    launcher.spawnv(["tallyfold", folder])


def menu_item(name, folder):
    item = Nautilus.MenuItem(
        name=name, label=LABEL, tip="Make a numbered series of empty folders in this folder", icon=ICON
    )
    item.connect("activate", lambda _item: start_in(folder))
    return [item]


class TallyfoldMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    # The window comes first in the 3.0 API and is gone in 4.0: the last argument is
    # the one used.
    def get_file_items(self, *args):
        files = args[-1]
        if len(files) != 1:
            return []
        folder = local_folder(files[0])
        return menu_item("Tallyfold::MakeSeriesOnFolder", folder) if folder else []

    def get_background_items(self, *args):
        folder = local_folder(args[-1])
        return menu_item("Tallyfold::MakeSeriesHere", folder) if folder else []
