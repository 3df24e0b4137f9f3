#!/usr/bin/env python3
"""Serves the browser page on 127.0.0.1 for a person or a test.

serve.py ROOT [--port N] [--mount PREFIX=DIR ...] [--port-file FILE] [--report-file FILE]

ROOT is served at /, each DIR under /PREFIX/. --port 0 (the default) takes a free port; the
address goes to stdout and to --port-file. A POST to /report appends its body as one line to
--report-file (the page's timings), with the milliseconds since the server last sent the page
itself (real time, even when the browser runs on virtual time). Binds 127.0.0.1 only.
"""
import argparse
import http.server
import os
import sys
import time
import urllib.parse

# Bodies larger than this are refused: the page reports a few numbers.
MAX_REPORT_BYTES = 4096


def make_handler(root, mounts, report_file):
    page_sent = [time.monotonic()]

    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          '.wasm': 'application/wasm', '.js': 'text/javascript',
                          '.data': 'application/octet-stream', '.dat': 'application/octet-stream'}

        def translate_path(self, path):
            clean = urllib.parse.unquote(urllib.parse.urlsplit(path).path)
            for prefix, directory in mounts:
                if clean == '/' + prefix or clean.startswith('/' + prefix + '/'):
                    rest = clean[len(prefix) + 1:]
                    return self.inside(directory, rest)
            return self.inside(root, clean)

        @staticmethod
        def inside(directory, rest):
            base = os.path.realpath(directory)
            target = os.path.realpath(os.path.join(base, rest.lstrip('/')))
            if target != base and not target.startswith(base + os.sep):
                return os.path.join(base, '.refused')  # outside the served folder: not found
            return target

        def do_GET(self):
            if urllib.parse.urlsplit(self.path).path in ('/', '/index.html'):
                page_sent[0] = time.monotonic()
            super().do_GET()

        def do_POST(self):
            if urllib.parse.urlsplit(self.path).path != '/report':
                self.send_error(404)
                return
            length = int(self.headers.get('Content-Length') or 0)
            if length < 0 or length > MAX_REPORT_BYTES:
                self.send_error(413)
                return
            body = self.rfile.read(length).decode('utf-8', 'replace').replace('\n', ' ')
            if report_file:
                with open(report_file, 'a', encoding='utf-8') as out:
                    since = round((time.monotonic() - page_sent[0]) * 1000)
                    out.write('%s server_ms_since_page=%d\n' % (body, since))
            self.send_response(204)
            self.end_headers()

        def end_headers(self):
            self.send_header('Cache-Control', 'no-store')
            super().end_headers()

        def log_message(self, *args):
            pass

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('root')
    parser.add_argument('--port', type=int, default=0)
    parser.add_argument('--mount', action='append', default=[])
    parser.add_argument('--port-file')
    parser.add_argument('--report-file')
    args = parser.parse_args()
    mounts = []
    for m in args.mount:
        prefix, _, directory = m.partition('=')
        mounts.append((prefix.strip('/'), directory))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port),
                                             make_handler(args.root, mounts, args.report_file))
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + '.tmp', 'w') as f:
            f.write(str(port))
        os.replace(args.port_file + '.tmp', args.port_file)
    print('serving http://127.0.0.1:%d/' % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
