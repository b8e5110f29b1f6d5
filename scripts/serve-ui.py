#!/usr/bin/env python3
"""Serves the built interface to a browser when there is no desktop window.

Client-side routes (/kho/ton-kho, ...) have no file behind them, so any path
without a file extension falls back to index.html. It listens on its own port,
separate from the Warehouse API, so no interface path can shadow an API path.
"""
import argparse
import http.server
import os
import posixpath
import sys
import urllib.parse

CSP = "; ".join([
    "default-src 'self'",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data: blob: https: http:",
    "font-src 'self' data:",
    "connect-src 'self' https: http:",
    "frame-src 'self' blob: data:",
    "object-src 'self' blob: data:",
    "worker-src 'self' blob:",
])


def make_handler(root):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {
            **http.server.SimpleHTTPRequestHandler.extensions_map,
            ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
            ".woff2": "font/woff2", ".woff": "font/woff", ".svg": "image/svg+xml",
            ".json": "application/json", ".wasm": "application/wasm",
        }

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def translate_path(self, path):
            clean = urllib.parse.urlsplit(path).path
            clean = posixpath.normpath(urllib.parse.unquote(clean))
            full = super().translate_path(clean)
            if not os.path.exists(full) and "." not in posixpath.basename(clean):
                return os.path.join(root, "index.html")
            return full

        def end_headers(self):
            self.send_header("Content-Security-Policy", CSP)
            self.send_header("X-Content-Type-Options", "nosniff")
            self.send_header("Cache-Control", "no-cache")
            super().end_headers()

        def log_message(self, fmt, *args):
            if os.environ.get("TAVELO_UI_LOG"):
                super().log_message(fmt, *args)

        def list_directory(self, path):
            self.send_error(404)
            return None

    return Handler


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--root", required=True, help="the built interface folder (ui/dist)")
    ap.add_argument("--listen", default="127.0.0.1:8080", help="HOST:PORT; port 0 picks a free one")
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve-ui: {args.root} holds no index.html; run the interface build first")
    host, _, port = args.listen.rpartition(":")
    server = http.server.ThreadingHTTPServer((host, int(port)), make_handler(os.path.abspath(args.root)))
    print(f"serve-ui: http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
