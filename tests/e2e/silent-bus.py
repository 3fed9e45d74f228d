#!/usr/bin/env python3
"""A D-Bus socket that takes every connection and never answers: silent-bus.py PATH.

Creates PATH once it listens; runs until killed."""
import socket
import sys

server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(64)
held = []  # open, unread, unanswered
while True:
    connection, _ = server.accept()
    held.append(connection)
