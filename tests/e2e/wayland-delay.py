#!/usr/bin/env python3
"""A slow compositor, for a program run through it: wayland-delay.py SECONDS COMMAND...

Runs COMMAND with WAYLAND_DISPLAY naming a socket of its own, in XDG_RUNTIME_DIR, that
passes each of its connections on to the compositor WAYLAND_DISPLAY names. What the program
sends goes on at once; what the compositor sends, its answers to frames among them, reaches
the program SECONDS late, in order, with the file descriptors that come with it. Ends with
COMMAND's exit status (a signal that ended it, as 128 + N), once COMMAND has ended."""
import array
import heapq
import os
import selectors
import signal
import socket
import subprocess
import sys
import time

MAX_FDS = 28  # libwayland's own limit per message


def receive(sock):
    fds = array.array("i")
    data, ancillary, _, _ = sock.recvmsg(65536, socket.CMSG_SPACE(MAX_FDS * fds.itemsize))
    for level, kind, payload in ancillary:
        if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
            fds.frombytes(payload[: len(payload) - len(payload) % fds.itemsize])
    return data, list(fds)


def send(sock, data, fds):
    ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
    sent = sock.sendmsg([data], ancillary)
    for fd in fds:
        os.close(fd)
    if sent < len(data):
        sock.sendall(data[sent:])


def main():
    delay = float(sys.argv[1])
    command = sys.argv[2:]
    runtime = os.environ["XDG_RUNTIME_DIR"]
    upstream = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    upstream = upstream if upstream.startswith("/") else os.path.join(runtime, upstream)
    name = "wayland-delay-%d" % os.getpid()
    path = os.path.join(runtime, name)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    # The program may run as another user than this proxy.
    os.chmod(path, 0o777)
    listener.listen()
    child = subprocess.Popen(command, env=dict(os.environ, WAYLAND_DISPLAY=name))
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda n, _: child.send_signal(n))

    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ, None)
    peers = {}  # socket -> (its other end, whether it is the compositor's)
    late = []  # (when, order, program's socket, data, fds)
    order = 0

    def forget(sock):
        if sock in peers:
            selector.unregister(sock)
            del peers[sock]
        sock.close()

    try:
        while child.poll() is None or late:
            wait = 0.1
            if late:
                wait = min(wait, max(0.0, late[0][0] - time.monotonic()))
            for key, _ in selector.select(wait):
                sock = key.fileobj
                if sock is listener:
                    program, _ = listener.accept()
                    compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    compositor.connect(upstream)
                    peers[program] = (compositor, False)
                    peers[compositor] = (program, True)
                    selector.register(program, selectors.EVENT_READ, None)
                    selector.register(compositor, selectors.EVENT_READ, None)
                    continue
                if sock not in peers:
                    continue
                other, from_compositor = peers[sock]
                try:
                    data, fds = receive(sock)
                except OSError:
                    data, fds = b"", []
                if from_compositor:
                    order += 1
                    heapq.heappush(late, (time.monotonic() + delay, order, other, data, fds))
                    if data:
                        continue
                elif data:
                    try:
                        send(other, data, fds)
                    except OSError:
                        pass
                    continue
                # One end closed: the program's closes both, the compositor's once its
                # last words have reached the program.
                forget(sock)
                if not from_compositor:
                    forget(other)
            now = time.monotonic()
            while late and late[0][0] <= now:
                _, _, program, data, fds = heapq.heappop(late)
                if program.fileno() < 0:
                    for fd in fds:
                        os.close(fd)
                    continue
                if data:
                    try:
                        send(program, data, fds)
                    except OSError:
                        pass
                else:
                    forget(program)
            if child.poll() is not None and not peers:
                break
    finally:
        os.unlink(path)
    status = child.wait()
    sys.exit(128 - status if status < 0 else status)


if __name__ == "__main__":
    main()
