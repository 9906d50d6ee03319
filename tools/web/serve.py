#!/usr/bin/env python3
"""Serve a folder of the browser build to a local browser.

    python3 tools/web/serve.py --dir build/web --port 8000 [--bind 127.0.0.1]

The game's threads need a cross-origin isolated page, so every answer carries the COOP, COEP and
CORP headers; .wasm goes out as application/wasm so the browser can compile it while it streams;
nothing may be cached, so a reload after a rebuild always gets the new files. Port 0 picks a free
port. Once listening, one line "serving DIR on http://HOST:PORT/" goes to standard output, so a
test can read the port. Ctrl-C (or SIGTERM) stops it cleanly.
"""

import argparse
import http.server
import ipaddress
import os
import signal
import socket
import sys

# The headers that make the page cross-origin isolated (SharedArrayBuffer, hence threads).
ISOLATION_HEADERS = (
    ("Cross-Origin-Opener-Policy", "same-origin"),
    ("Cross-Origin-Embedder-Policy", "require-corp"),
    ("Cross-Origin-Resource-Policy", "same-origin"),
)

# What the build folder holds, typed so the browser takes each file the way it needs it.
MIME_TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".html": "text/html; charset=utf-8",
    ".json": "application/json",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".css": "text/css; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".map": "application/json",
}


class BuildHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **MIME_TYPES}
    quiet = False

    def end_headers(self):
        for name, value in ISOLATION_HEADERS:
            self.send_header(name, value)
        # no-store rather than a validator: a rebuild inside the same second keeps the same mtime.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    def handle(self):
        try:
            super().handle()
        except (ConnectionResetError, BrokenPipeError):
            pass  # the browser went away mid-answer (a reload, a closed tab): nothing to report


def is_loopback(host):
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return host == "localhost"


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def stop_on_signal(signum, frame):
    raise KeyboardInterrupt


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="serve.py", description="Serve the browser build with the headers its threads need.")
    parser.add_argument("--dir", required=True, help="the folder to serve (for example build/web)")
    parser.add_argument("--port", type=int, required=True, help="the port to listen on; 0 picks a free one")
    parser.add_argument("--bind", default="127.0.0.1", help="the address to listen on (default 127.0.0.1)")
    parser.add_argument("--quiet", action="store_true", help="do not log each request to standard error")
    args = parser.parse_args(argv)
    if not 0 <= args.port <= 65535:
        parser.error("--port must be from 0 to 65535, not %d" % args.port)
    return args


def main(argv=None):
    args = parse_args(argv)
    folder = os.path.abspath(args.dir)
    if not os.path.isdir(folder):
        print("serve.py: %s is not a folder" % args.dir, file=sys.stderr)
        return 2
    if not is_loopback(args.bind):
        print("serve.py: warning: listening on %s, reachable from beyond this machine" % args.bind, file=sys.stderr)

    BuildHandler.quiet = args.quiet
    handler = lambda *a, **kw: BuildHandler(*a, directory=folder, **kw)
    family = socket.AF_INET6 if ":" in args.bind else socket.AF_INET
    Server.address_family = family
    try:
        server = Server((args.bind, args.port), handler)
    except OSError as e:
        print("serve.py: cannot listen on %s port %d: %s" % (args.bind, args.port, e.strerror or e), file=sys.stderr)
        return 2

    host, port = server.server_address[:2]
    shown = "[%s]" % host if family == socket.AF_INET6 else host
    print("serving %s on http://%s:%d/" % (folder, shown, port), flush=True)

    # SIGTERM ends it the same way as Ctrl-C, so a test that terminates it leaves no traceback;
    # SIGINT is set too because a shell starts background jobs with it ignored.
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGINT, stop_on_signal)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    print("serve.py: stopped", file=sys.stderr, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
