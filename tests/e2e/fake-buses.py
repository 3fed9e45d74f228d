#!/usr/bin/env python3
"""D-Bus buses that misbehave, for the start-up tests: fake-buses.py KIND WHERE

KIND       what the bus does with a connection
silent     takes it and never answers
queuefull  takes none: its queue of connections not yet taken is full
bytes      answers the client's first bytes with 64 bytes that are no reply, then nothing
okguid     answers the client's first line with "OK <guid>", then nothing
tcpsilent  silent, on a TCP port of 127.0.0.1
tcpclosed  a TCP port of 127.0.0.1 that is held, with nothing listening on it

WHERE is the unix socket's path, or for the TCP kinds a file that gets the port. It appears
once the bus is ready. Runs until killed."""
import os
import random
import selectors
import signal
import socket
import sys

kind, where = sys.argv[1], sys.argv[2]
staging = where + ".new"

if kind.startswith("tcp"):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    if kind == "tcpsilent":
        server.listen(64)
    with open(staging, "w") as f:
        f.write("%d\n" % server.getsockname()[1])
else:
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(staging)
    if kind == "queuefull":
        # A backlog of 0 holds one connection not yet taken: ours.
        server.listen(0)
        filler = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        filler.connect(staging)
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        probe.setblocking(False)
        try:
            probe.connect(staging)
            sys.exit("fake-buses.py: the queue did not fill")
        except BlockingIOError:
            pass
    else:
        server.listen(64)
# Renamed into place once it takes connections, so that nobody finds it before.
os.rename(staging, where)

if kind in ("queuefull", "tcpclosed"):
    while True:
        signal.pause()  # nothing to do but hold it

# Bytes without a line's end: the client waits for the rest of the line.
noise = bytes(random.Random(25).choice([b for b in range(256) if b not in b"\r\n"])
              for _ in range(64))
selector = selectors.DefaultSelector()
selector.register(server, selectors.EVENT_READ)
held = {}  # each connection, open and then unanswered, with what it has sent
while True:
    for key, _ in selector.select():
        if key.fileobj is server:
            connection, _ = server.accept()
            held[connection] = b""
            if kind in ("bytes", "okguid"):
                selector.register(connection, selectors.EVENT_READ)
            continue
        connection = key.fileobj
        data = connection.recv(4096)
        held[connection] += data
        if kind == "bytes" and data:
            connection.sendall(noise)
        elif kind == "okguid" and b"\r\n" in held[connection]:
            connection.sendall(b"OK " + b"0123456789abcdef" * 2 + b"\r\n")
        else:
            if not data:
                selector.unregister(connection)
            continue
        selector.unregister(connection)  # answered once: nothing more, ever
