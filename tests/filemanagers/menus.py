"""How each file manager reads our menu entry and turns it into a command line, for a
selected folder ("folder") or the background of an open folder ("background")."""
import importlib.util
import os
import re
import sys


def skip(why):
    """Ends the check as skipped (exit 77), saying what to install."""
    print(f"skipped, {why}")
    sys.exit(77)


try:
    import gi

    gi.require_version("GLib", "2.0")
    gi.require_version("Gio", "2.0")
except (ImportError, ValueError):
    skip("GLib's Python bindings are missing (install python3-gi)")
from gi.repository import Gio, GLib  # noqa: E402

LABEL = "Make numbered folders here…"
ICON = "org.example.Tallyfold"


class FormatError(Exception):
    pass


def keyfile(path):
    kf = GLib.KeyFile()
    try:
        kf.load_from_file(path, GLib.KeyFileFlags.NONE)
    except GLib.Error as e:
        raise FormatError(f"{path}: {e.message}") from None
    return kf


def get(kf, group, key):
    """A string key as GLib reads it (escapes undone), or a FormatError naming it."""
    try:
        return kf.get_string(group, key)
    except GLib.Error as e:
        raise FormatError(f"[{group}] {key}: {e.message}") from None


def optional(kf, group, key, default):
    try:
        return kf.get_string(group, key)
    except GLib.Error as e:
        if e.matches(GLib.KeyFile.error_quark(), GLib.KeyFileError.KEY_NOT_FOUND):
            return default
        raise FormatError(f"[{group}] {key}: {e.message}") from None


def get_list(kf, group, key):
    try:
        return kf.get_string_list(group, key)
    except GLib.Error as e:
        raise FormatError(f"[{group}] {key}: {e.message}") from None


# The Desktop Entry Exec key, as KIO reads it: arguments split on spaces, double quotes
# with \" \` \$ \\ inside them, reserved characters only inside quotes, field codes only
# outside, each one its own argument.
RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")


def split_exec(exec_line):
    args, i, n = [], 0, len(exec_line)
    while i < n:
        if exec_line[i] == " ":
            i += 1
            continue
        arg, quoted = "", False
        while i < n and exec_line[i] != " ":
            c = exec_line[i]
            if c == '"':
                quoted = True
                i += 1
                while True:
                    if i >= n:
                        raise FormatError(f"Exec: unterminated quote in {exec_line!r}")
                    c = exec_line[i]
                    if c == '"':
                        i += 1
                        break
                    if c == "\\":
                        if i + 1 >= n or exec_line[i + 1] not in '"`$\\':
                            raise FormatError(f"Exec: a lone backslash in quotes in {exec_line!r}")
                        c = exec_line[i + 1]
                        i += 1
                    elif c == "%":
                        raise FormatError(f"Exec: a field code inside quotes in {exec_line!r}")
                    elif c in "`$":
                        raise FormatError(f"Exec: {c!r} unescaped in quotes in {exec_line!r}")
                    arg += c
                    i += 1
            else:
                if c in RESERVED:
                    raise FormatError(f"Exec: {c!r} outside quotes in {exec_line!r}")
                arg += c
                i += 1
        args.append((arg, quoted))
    return args


def expand_desktop_exec(exec_line, paths):
    argv = []
    for arg, quoted in split_exec(exec_line):
        if quoted or "%" not in arg:
            argv.append(arg)
        elif arg == "%f":
            argv += paths[:1]
        elif arg == "%F":
            argv += paths
        elif arg == "%u":
            argv += [GLib.filename_to_uri(p) for p in paths[:1]]
        elif arg == "%U":
            argv += [GLib.filename_to_uri(p) for p in paths]
        else:
            raise FormatError(f"Exec: field code {arg!r} is not for files")
    return argv


def kio(path, case, folder):
    """A KIO service menu: on a folder and on the background Dolphin hands the folder
    over as the one item, to the actions of a menu for inode/directory."""
    kf = keyfile(path)
    main = "Desktop Entry"
    if "KonqPopupMenu/Plugin" not in get_list(kf, main, "X-KDE-ServiceTypes"):
        raise FormatError("not a service menu")
    if "inode/directory" not in get_list(kf, main, "MimeType"):
        raise FormatError("not for folders")
    # Only local folders: for others %f would be a downloaded copy.
    if get_list(kf, main, "X-KDE-Protocols") != ["file"]:
        raise FormatError("not for local folders only")
    actions = get_list(kf, main, "Actions")
    if len(actions) != 1:
        raise FormatError(f"Actions: {actions}")
    group = f"Desktop Action {actions[0]}"
    return entry(kf, group, "Icon"), expand_desktop_exec(get(kf, group, "Exec"), [folder])


def nemo(path, case, folder):
    """A Nemo action: paths put into the Exec text in the quote it asks for (with its
    quotes escaped), the text then split as a shell would. Without Quote, older Nemo puts
    them in bare; 5.6 quotes them itself."""
    kf = keyfile(path)
    group = "Nemo Action"
    selection = get(kf, group, "Selection").lower()
    extensions = [e.lower() for e in get_list(kf, group, "Extensions")]
    if case == "folder":
        if selection not in ("s", "any", "notnone", "1") or not {"dir", "any"} & set(extensions):
            raise FormatError(f"not shown on one folder: Selection={selection} Extensions={extensions}")
        selected, parent = [folder], os.path.dirname(folder.rstrip("/"))
    else:
        if selection not in ("none", "any"):
            raise FormatError(f"not shown on the background: Selection={selection}")
        selected, parent = [], folder
    quote = {"single": "'", "double": '"', "backtick": "`"}.get(optional(kf, group, "Quote", ""), "")

    def insert(p):
        return quote + p.replace('"', '\\"') + quote

    def token(m):
        code = m.group(1)
        if code == "%":
            return "%"
        if code in "FU" and selected:
            conv = (lambda p: p) if code == "F" else GLib.filename_to_uri
            return " ".join(insert(conv(p)) for p in selected)
        if code in "FUP":  # %F and %U fall back to the current folder
            return insert(parent)
        raise FormatError(f"Exec: token %{code} is not for paths")

    line = re.sub(r"%(.)", token, get(kf, group, "Exec"))
    return entry(kf, group, "Icon-Name"), GLib.shell_parse_argv(line)[1]


def fma(path, case, folder):
    """A file-manager action (Caja, PCManFM): in the menu of a selection or of the
    current location, the folder is the one selected item; %f is put in quoted for the
    shell, the text then split as a shell would."""
    kf = keyfile(path)
    main = "Desktop Entry"
    if get(kf, main, "Type") != "Action":
        raise FormatError("Type is not Action")
    target = "TargetContext" if case == "folder" else "TargetLocation"
    default = "true" if target == "TargetContext" else "false"
    if optional(kf, main, target, default) != "true":
        raise FormatError(f"{target} is not true")
    for profile in get_list(kf, main, "Profiles"):
        group = f"X-Action-Profile {profile}"
        if "inode/directory" not in get_list(kf, group, "MimeTypes"):
            continue

        def token(m):
            code = m.group(1)
            if code == "%":
                return "%"
            if code in "fF":
                return GLib.shell_quote(folder)
            raise FormatError(f"Exec: %{code} is not the folder")

        line = re.sub(r"%(.)", token, get(kf, group, "Exec"))
        return entry(kf, main, "Icon"), GLib.shell_parse_argv(line)[1]
    raise FormatError("no profile for a folder")


def thunar(path, case, folder):
    """The custom action the man page tells a Thunar user to add: %f put in quoted for the
    shell, on a folder and on the open folder alike, the text then split as a shell
    would."""
    with open(path, encoding="utf-8") as f:
        page = f.read()
    m = re.search(r"Configure custom actions.*?\n\.EX\n(.*?)\n\.EE", page, re.S)
    if not m:
        raise FormatError("no custom action in the man page")
    line = m.group(1)
    for troff, text in (("\\-", "-"), ("\\(aq", "'")):
        line = line.replace(troff, text)
    if "\\" in line:
        raise FormatError(f"troff left in {line!r}")
    line = re.sub(r"%(.)", lambda m: "%" if m.group(1) == "%" else GLib.shell_quote(folder), line)
    return ICON, GLib.shell_parse_argv(line)[1]


def entry(kf, group, icon_key):
    if get(kf, group, "Name") != LABEL:
        raise FormatError(f"[{group}] Name is {get(kf, group, 'Name')!r}")
    return get(kf, group, icon_key)


class FakeFileInfo:
    """What Nautilus hands an extension for a local folder."""

    def __init__(self, path):
        self.path = path

    def is_directory(self):
        return True

    def get_location(self):
        return Gio.File.new_for_path(self.path)

    def get_uri(self):
        return self.get_location().get_uri()


def require_nautilus():
    try:
        gi.require_version("Nautilus", "4.0")
    except ValueError:
        skip("Nautilus's extension bindings are missing (install python3-nautilus)")


def load_nautilus_extension(path):
    require_nautilus()
    from gi.repository import Nautilus

    found = importlib.util.spec_from_file_location("tallyfold_nautilus", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    providers = [
        v for v in vars(module).values() if isinstance(v, type) and issubclass(v, Nautilus.MenuProvider)
    ]
    if len(providers) != 1:
        raise FormatError(f"{len(providers)} menu providers")
    return providers[0]()


def nautilus_items(path, case, folder):
    provider = load_nautilus_extension(path)
    info = FakeFileInfo(folder)
    items = provider.get_file_items([info]) if case == "folder" else provider.get_background_items(info)
    if len(items) != 1:
        raise FormatError(f"{len(items)} menu items")
    item = items[0]
    if item.props.label != LABEL:
        raise FormatError(f"label {item.props.label!r}")
    return item


FORMATS = {"kio": kio, "nemo": nemo, "fma": fma, "thunar": thunar}
