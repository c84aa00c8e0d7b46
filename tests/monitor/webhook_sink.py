#!/usr/bin/python3
"""A webhook receiver for the alert tests: Python's http.server on
127.0.0.1, an ephemeral port, over TLS when FIXTURE_CERT and FIXTURE_KEY
name a certificate and its key.

Usage: webhook_sink.py OUTDIR. Prints "PORT <n>" once it listens; runs
until stdin closes. Each POST becomes OUTDIR/N.txt (renamed into place
when complete): the path, the headers as received, a blank line, the body.
FIXTURE_FAIL_FIRST=n answers the first n requests with 500 (for the retry).
"""
import http.server
import os
import ssl
import sys
import threading

OUTDIR = sys.argv[1]
FAIL_FIRST = int(os.environ.get("FIXTURE_FAIL_FIRST", "0"))
lock = threading.Lock()
seen = [0]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with lock:
            seen[0] += 1
            n = seen[0]
        if n <= FAIL_FIRST:
            self.send_response(500)
            self.end_headers()
            return
        path = os.path.join(OUTDIR, "%d.txt" % (n - FAIL_FIRST))
        with open(path + ".part", "wb") as f:
            f.write((self.path + "\n" + str(self.headers).rstrip("\n") + "\n\n").encode())
            f.write(body)
        os.rename(path + ".part", path)
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    cert, key = os.environ.get("FIXTURE_CERT"), os.environ.get("FIXTURE_KEY")
    if cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


main()
