#!/usr/bin/python3
"""Loopback HTTP peer for the network tests, standard library only.

Binds 127.0.0.1 on a port the system chooses, prints "port N" first and serves until killed;
with --cert and --key it speaks TLS. With --report it prints "request METHOD PATH" as soon as a
request's head has arrived, before answering it.

  *  /echo     200, JSON {"method", "path", "headers": [[name, value], ...], "body": hex}
  *  /answer   an answer built from the query: status (200), ct (Content-Type, none when absent),
               body (hex), text (plain text, instead of body), sleep (seconds before answering),
               cookie (a Set-Cookie value), location (a Location value)
  *  /upload   200 "ok LENGTH" when the body's MD5 is the query's md5, else 422 "md5 HEX"
  *  /stall    200 with a Content-Length of 2 * sent (default 10), sends the first half of
               the body, then waits sleep seconds (default 30) before closing
"""
import hashlib
import argparse
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        if self.server.report:
            with self.server.report_lock:
                sys.stdout.write("request %s %s\n" % (self.command, self.path))
                sys.stdout.flush()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if url.path == "/echo":
            out = json.dumps({"method": self.command, "path": self.path,
                              "headers": [[k, v] for k, v in self.headers.items()],
                              "body": body.hex()}).encode()
            return self.reply(200, out, [("Content-Type", "application/json")])
        if url.path == "/answer":
            if "sleep" in q:
                time.sleep(float(q["sleep"]))
            out = q["text"].encode() if "text" in q else bytes.fromhex(q.get("body", ""))
            headers = []
            if "ct" in q:
                headers.append(("Content-Type", q["ct"]))
            if "cookie" in q:
                headers.append(("Set-Cookie", q["cookie"]))
            if "location" in q:
                headers.append(("Location", q["location"]))
            return self.reply(int(q.get("status", "200")), out, headers)
        if url.path == "/upload":
            digest = hashlib.md5(body).hexdigest()
            if digest == q.get("md5"):
                return self.reply(200, b"ok %d" % len(body), [("Content-Type", "text/plain")])
            return self.reply(422, b"md5 " + digest.encode(), [])
        if url.path == "/stall":
            sent = int(q.get("sent", "10"))
            self.send_response(200)
            self.send_header("Content-Length", str(2 * sent))
            self.end_headers()
            self.wfile.write(b"x" * sent)
            self.wfile.flush()
            time.sleep(float(q.get("sleep", "30")))
            self.close_connection = True
            return
        self.reply(404, b"no such route")

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.close_connection = True

    do_GET = do_POST = do_HEAD = do_PUT = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 128  # a hundred clients may connect at once
    report = False
    report_lock = threading.Lock()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--report", action="store_true")
    a = ap.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.report = a.report
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    sys.stdout.write("port %d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
