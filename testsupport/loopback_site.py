#!/usr/bin/env python3
"""A stand-in for the maker's web site on 127.0.0.1, for tests.

    loopback_site.py SCENARIO PORT_FILE LOG_FILE

Listens on a free port of 127.0.0.1 and writes the port number to PORT_FILE
(whole, by rename). Every request is answered from the scenario file, read
again for each request so that a test may change it between requests:

    {"routes": [ROUTE, ...], "default": ROUTE}

A ROUTE is an object; the first route whose "method" (default any), "path"
(without the query), "when_form" (posted form fields that must match) and
"when_cookie" (text the Cookie header must hold) fit the request answers it:

    status       HTTP status (200)
    body         the body text; "body_file" a file instead; "repeat" N times
    headers      extra header lines {"Name": "value"}
    mode         normal | chunked | truncated | stall | trickle | endless
    seconds      stall: how long to say nothing; trickle: pause per byte

Each request is appended to LOG_FILE as one line of tab-separated fields,
each percent-encoded: method, path, query, body, then "name: value" for every
header in the order received. Only the Python standard library is used.
"""

import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SCENARIO, PORT_FILE, LOG_FILE = sys.argv[1:4]
LOG_LOCK = threading.Lock()


def quote(text):
    return urllib.parse.quote(text, safe="")


def load_scenario():
    with open(SCENARIO, encoding="utf-8") as f:
        return json.load(f)


def route_fits(route, method, path, form, cookie):
    if route.get("method", method) != method or route.get("path", path) != path:
        return False
    for name, value in route.get("when_form", {}).items():
        if form.get(name, [None])[0] != value:
            return False
    return route.get("when_cookie", "") in cookie


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("latin-1") if length else ""
        parts = urllib.parse.urlsplit(self.path)
        fields = [method, parts.path, parts.query, body]
        fields += ["%s: %s" % (k, v) for k, v in self.headers.items()]
        with LOG_LOCK, open(LOG_FILE, "a", encoding="utf-8") as log:
            log.write("\t".join(quote(f) for f in fields) + "\n")

        scenario = load_scenario()
        form = urllib.parse.parse_qs(body, keep_blank_values=True)
        cookie = self.headers.get("Cookie") or ""
        route = scenario.get("default", {"status": 404, "body": "Not found"})
        for candidate in scenario.get("routes", []):
            if route_fits(candidate, method, parts.path, form, cookie):
                route = candidate
                break
        self.answer(route)

    def answer(self, route):
        mode = route.get("mode", "normal")
        if "body_file" in route:
            with open(route["body_file"], "rb") as f:
                payload = f.read()
        else:
            payload = route.get("body", "").encode("utf-8")
        payload *= int(route.get("repeat", 1))
        seconds = float(route.get("seconds", 60))

        if mode == "stall":
            time.sleep(seconds)
            return
        self.send_response(int(route.get("status", 200)))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Connection", "close")
        self.close_connection = True
        if mode in ("chunked", "endless"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = payload or b"x" * 4096
            try:
                if mode == "endless":
                    while True:
                        self.write_chunk(chunk)
                else:
                    for start in range(0, len(payload), 4096):
                        self.write_chunk(payload[start:start + 4096])
                    self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        announced = len(payload) * 2 + 10 if mode in ("truncated", "trickle") else len(payload)
        self.send_header("Content-Length", str(announced))
        self.end_headers()
        try:
            if mode == "trickle":
                for byte in payload:
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    time.sleep(seconds)
            else:
                self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def write_chunk(self, chunk):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


def end_with_parent():
    """A test that dies leaves no site behind: end when the parent is gone."""
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    threading.Thread(target=end_with_parent, daemon=True).start()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    partial = PORT_FILE + ".part"
    with open(partial, "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    os.rename(partial, PORT_FILE)
    server.serve_forever()


if __name__ == "__main__":
    main()
