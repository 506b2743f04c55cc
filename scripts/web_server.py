#!/usr/bin/env python3
"""Serves a built Iron Idle site (scripts/build-web) as a phone needs it.

Each file goes out in the smallest encoding the browser accepts: the .br
or .gz copy the build wrote beside it, with its Content-Encoding and
"Vary: Accept-Encoding". Nothing is cached without asking: every file is
sent with "Cache-Control: no-cache" and a validator, so a browser keeps
its copy and asks the server whether it is still current (a 304 when it
is). Offline play comes from the service worker, which keeps exactly one
build (web/sw.js).

    python3 scripts/web_server.py --directory SITE [--port 8080] [--bind 0.0.0.0]

It prints "serving SITE on port N" once it listens (port 0 picks a free one).
"""
import argparse
import email.utils
import hashlib
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (q > 0)."""
    allowed = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        if not fields[0]:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            allowed.add(fields[0].lower())
    return allowed


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "IronIdleServer"
    directory = "."

    def do_GET(self):
        self.serve(send_body=True)

    def do_HEAD(self):
        self.serve(send_body=False)

    def resolve(self):
        """The file a request path names inside the site, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        root = os.path.realpath(self.directory)
        full = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if full != root and not full.startswith(root + os.sep):
            return None
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        if not os.path.isfile(full) or full.endswith((".br", ".gz")):
            return None
        return full

    def serve(self, send_body):
        try:
            path = self.resolve()
        except ValueError:
            # A path no file can have (a NUL byte, which the file system
            # calls refuse): a bad request, answered, never a traceback.
            self.send_error(400, "bad request: the path cannot name a file")
            return
        if path is None:
            self.send_error(404, "not found")
            return
        kind = TYPES.get(os.path.splitext(path)[1], "application/octet-stream")
        encoding, sent = None, path
        allowed = accepted_encodings(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in allowed and os.path.isfile(path + suffix):
                encoding, sent = name, path + suffix
                break
        info = os.stat(sent)
        # The validator names the bytes sent: the same file in another
        # encoding is another representation with its own tag.
        tag = '"%s"' % hashlib.sha1(
            ("%s:%d:%d" % (sent, info.st_size, info.st_mtime_ns)).encode()).hexdigest()[:20]
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(info.st_size))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(info.st_mtime, usegmt=True))
        if os.path.basename(path) == "sw.js":
            self.send_header("Service-Worker-Allowed", "/")
        self.end_headers()
        if send_body:
            with open(sent, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)

    def log_message(self, format, *args):  # quiet: one line per failed request only
        if len(args) > 1 and str(args[1]).startswith(("4", "5")):
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--directory", required=True)
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="0.0.0.0")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.directory, "index.html")):
        sys.exit(f"web_server.py: {args.directory} holds no built page (index.html): run scripts/build-web first")
    Handler.directory = args.directory
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    except OSError as e:
        sys.exit(f"web_server.py: cannot serve on port {args.port}: {e.strerror}")
    with server:
        print(f"serving {args.directory} on port {server.server_address[1]}", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
