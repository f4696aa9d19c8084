#!/usr/bin/env python3
"""Serves the browser build of the game: serve.py <site folder> [--host 127.0.0.1] [--port 8019].

The game runs threads (the save writer, bundle reads), which browsers allow only on a page that is
cross-origin isolated: every response carries the two headers that make it so. Prints one line,
"serving http://HOST:PORT/", once it listens (port 0 picks a free one), then serves until stopped.
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.otf': 'font/otf'}

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument('site')
    p.add_argument('--host', default='127.0.0.1')
    p.add_argument('--port', type=int, default=8019)
    p.add_argument('--verbose', action='store_true')
    a = p.parse_args()
    server = http.server.ThreadingHTTPServer((a.host, a.port), functools.partial(Handler, directory=a.site))
    server.verbose = a.verbose
    host, port = server.server_address[:2]
    print(f'serving http://{host}:{port}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
