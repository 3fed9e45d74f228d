"""The Wayland wire protocol, as little of it as the tests' own clients speak: requests
with their file descriptors, events read as they come, and round trips (wl_display.sync).
Shared by kwin-keys.py and layout-keyboard.py."""
import os
import socket
import struct


class Connection:
    REGISTRY = 2  # the registry asked for first, as get_globals does

    def __init__(self, path=None):
        # The socket WAYLAND_DISPLAY names in XDG_RUNTIME_DIR (or a path of its own).
        if path is None:
            path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.buffer = b""
        self.next_id = 2

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def send(self, obj, opcode, payload=b"", fds=()):
        data = struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("%di" % len(fds), *fds))]
        sent = self.socket.sendmsg([data], ancillary if fds else [])
        if sent < len(data):
            self.socket.sendall(data[sent:])

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                yield obj, word & 0xffff, self.buffer[8:size]
                self.buffer = self.buffer[size:]
            data = self.socket.recv(65536)
            if not data:
                raise EOFError("the compositor closed the connection")
            self.buffer += data

    def roundtrip(self, on_event=None):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        for obj, opcode, payload in self.events():
            if obj == callback:
                return
            if obj == 1 and opcode == 0:  # wl_display.error
                raise RuntimeError("protocol error %r" % payload)
            if on_event:
                on_event(obj, opcode, payload)

    def get_globals(self):
        """The compositor's globals: interface -> name, the first of each."""
        self.send(1, 1, struct.pack("<I", self.REGISTRY))  # wl_display.get_registry
        found = {}

        def global_event(obj, opcode, payload):
            if obj == self.REGISTRY and opcode == 0:
                name, length = struct.unpack_from("<II", payload)
                found.setdefault(payload[8:8 + length - 1].decode(), name)

        self.roundtrip(global_event)
        return found

    def bind(self, name, interface, version):
        """A new object of the global NAME, which has INTERFACE."""
        obj = self.new_id()
        self.send(self.REGISTRY, 0, struct.pack("<I", name) + string(interface) +
                  struct.pack("<II", version, obj))
        return obj


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)
