#!/usr/bin/env python3
"""The maker's endpoints for the demo, on 127.0.0.1: the click log answers {"status":1} and writes one
line per report with its decoded query; the pay page answers a small page. Runs until it is ended.

    demo-endpoints.py PORT LOG_FILE
"""
import base64
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Endpoints(BaseHTTPRequestHandler):
    log_file = None

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path == "/click/log":
            data = query[len("data="):] if query.startswith("data=") else ""
            try:
                # The program sends the Base64 text as it stands: "+" is not escaped.
                decoded = base64.b64decode(data, validate=False).decode("latin-1")
            except ValueError:
                decoded = "(not Base64: %s)" % data
            self.note("click log: " + decoded)
            self.reply(200, "application/json", b'{"status":1}')
        elif path == "/pay/showpay":
            sign = urllib.parse.unquote(query.partition("sign=")[2])
            self.note("pay page: sign=" + sign)
            self.reply(200, "text/html; charset=utf-8",
                       "<!doctype html><title>Zorvex</title><h1>会员支付</h1>".encode("utf-8"))
        else:
            self.reply(404, "text/plain", b"not found")

    def note(self, line):
        with open(self.log_file, "a", encoding="utf-8") as log:
            log.write(line + "\n")

    def reply(self, status, kind, body):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    Endpoints.log_file = sys.argv[2]
    ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Endpoints).serve_forever()
