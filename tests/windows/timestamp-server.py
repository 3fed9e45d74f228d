#!/usr/bin/env python3
"""An RFC 3161 time-stamp authority for the tests: `openssl ts -reply` behind HTTP.

    timestamp-server.py DIR

DIR holds tsa.cnf (openssl's [tsa] section, with its certificate, key and serial file).
Serves on 127.0.0.1 only, on a port the system picks, which it writes to DIR/port once it
listens; runs until it is ended.
"""
import http.server
import os
import subprocess
import sys

tsa = sys.argv[1]


class Stamp(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = os.path.join(tsa, "query.tsq")
        reply = os.path.join(tsa, "reply.tsr")
        with open(query, "wb") as f:
            f.write(self.rfile.read(int(self.headers.get("Content-Length", 0))))
        done = subprocess.run(
            ["openssl", "ts", "-reply", "-config", os.path.join(tsa, "tsa.cnf"),
             "-queryfile", query, "-out", reply],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.stderr.write(done.stderr.decode(errors="replace"))
            self.send_error(500)
            return
        with open(reply, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Stamp)
# Whole or not at all, for the caller that waits for it.
with open(os.path.join(tsa, "port.part"), "w") as f:
    f.write("%d\n" % server.server_port)
os.rename(os.path.join(tsa, "port.part"), os.path.join(tsa, "port"))
server.serve_forever()
