#!/usr/bin/python3
"""Loopback account service for the account client's tests.

Speaks the account service's protocol over HTTPS on 127.0.0.1: signed, url-encoded POST forms,
one JSON object per answer. Every request is checked as the real service checks it:

  - the path is a known endpoint under "/v1/" or "/test/v1/" (the test base), and the endpoints
    whose URL ends in "?" are asked for with that "?";
  - the content type is application/x-www-form-urlencoded;
  - the body decodes strictly (urllib.parse.parse_qsl) and its fields come in the endpoint's order
    (caller fields with empty ones left out, then an optional `device`, `timestamp`, `clientid`,
    `sig`), each once;
  - `clientid` is ours, `sig` is MD5(clientkey + timestamp) and the timestamp is within the window.

A request that fails a check answers ret 1002 (fields) or 1004 (signature). The service keeps
accounts, guests, phone codes, real-name data and outside-platform accounts in memory.

Answers spell every space inside a value as "+" and every plus sign as the escape \\u002b, since
the client reads each "+" of an answer as a space.

A second, plain-HTTP listener on 127.0.0.1 is the tests' control channel:

  GET  /requests        every request so far: path, endpoint, base, fields (in order), problem
  GET  /state           accounts, phone codes, outside accounts
  POST /fault           {"endpoint": "login", "kind": K, "count": 1, "seconds": 7}; K is one of
                        delay (answer after `seconds`), http500, notjson, missingkeys (ret 0 and
                        nothing else), oversize (a JSON answer over 1 MiB), drop (close unanswered),
                        redirect (answer `status`, 307 unless given, with Location `location`),
                        ret (answer {"ret": `ret`, "msg": `msg`}), serve (answer as usual)
  POST /sequence        {"endpoint": "kvgameconfig", "answers": [{"kind": K, ...}, ...]}: the next
                        requests of the endpoint are answered in this order, one entry each (a
                        fault of count 1 per entry), then as usual
  POST /config          {"rstatus": 2, "kvkeys": [{"key": K, "value": V}], "announcements": {"1": [...]}}
  POST /reset           forget everything but the settings

Usage: account_service.py --cert C --key K --clientid ID --clientkey KEY [--marker M] [--window S]
Prints "<https port> <control port>" on its first line and serves until killed. Tokens and
generated passwords begin with the marker, so tests can look for them where they must not be.
"""
import argparse
import hashlib
import http.server
import json
import secrets
import socket
import ssl
import sys
import threading
import time
import urllib.parse

ENDPOINTS = {
    "genguest": ["device"],
    "login": ["account", "password"],
    "regaccount": ["account", "password", "email", "realname", "realid", "device"],
    "regphone": ["phone", "password", "code", "realname", "realid"],
    "phonecode": ["phone"],
    "bindguestaccount": ["gaccount", "gpassword", "account", "password", "email", "realname", "realid"],
    "bindguestphone": ["gaccount", "gpassword", "phone", "password", "code", "realname", "realid"],
    "bindrealinfo": ["nid", "token", "realname", "realid"],
    "getrealinfo": ["nid", "token"],
    "getrealconfig": ["platform", "mode"],
    "3rdlogin/name": ["nid"],
    "3rdlogin/login": ["platform", "accounttype", "openid", "clientversion", "device", "displayname",
                       "systemsoftware", "systemhardware", "token", "extra"],
    "3rdlogin/bind": None,  # the caller's bind form, then nid+ntoken or openid+token
    "announcelist": ["type", "platid"],
    "kvgameconfig": ["platid"],
}
# The outside providers' bind forms by account type: the caller's fields in order (before the
# account's), and what the JSON text in `extra` must hold (None: any value, present).
BIND_FORMS = {
    "5": (["openId", "platform", "accounttype", "extra", "displayname"], {"token": None, "accounttype": "5"}),
    "6": (["openId", "platform", "accounttype", "displayname", "extra"], {"token": None, "accounttype": "5"}),
    "8": (["openId", "platform", "accounttype", "displayName", "token", "extra"], {"accounttype": "8"}),
    "10": (["openId", "platform", "accounttype", "displayname", "extra"], {"accounttype": "10"}),
    "11": (["openId", "platform", "accounttype", "displayName", "extra"], {"accounttype": "11", "id_token": None}),
}
QUERY_ENDPOINTS = {"3rdlogin/name", "3rdlogin/login", "3rdlogin/bind"}
SIGNATURE = ["timestamp", "clientid", "sig"]
BASES = ["/v1/", "/test/v1/"]


class Service:
    def __init__(self, clientid, clientkey, marker, window):
        self.clientid = clientid
        self.clientkey = clientkey
        self.marker = marker
        self.window = window
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.accounts = {}   # account -> record
            self.codes = {}      # phone -> code
            self.outside = {}    # "accounttype:openid" -> {"nid", "token", "extra"}
            self.requests = []
            self.faults = []
            self.rstatus = 1
            self.kvkeys = []
            self.announcements = {}
            self.next_nid = 1000

    # ---- helpers (lock held) ----

    def new_nid(self):
        self.next_nid += 1
        return str(self.next_nid)

    def new_token(self):
        # "+", "/" and "=" inside: the "+" reaches the client only through its escape.
        return f"{self.marker}tok+{secrets.token_hex(4)}/="

    def by_nid(self, nid, token):
        for rec in self.accounts.values():
            if rec["nid"] == nid and rec["token"] == token:
                return rec
        for rec in self.outside.values():
            if rec["nid"] == nid and rec["token"] == token:
                return rec
        return None

    def add_account(self, account, password, **extra):
        rec = {"account": account, "password": password, "nid": self.new_nid(), "token": self.new_token(),
               "email": "", "phone": "", "realname": "", "realid": "", "guest": False, "bound": []}
        rec.update(extra)
        self.accounts[account] = rec
        return rec

    # ---- checks ----

    def check(self, endpoint, fields):
        names = [k for k, _ in fields]
        if len(set(names)) != len(names):
            return 1002, "a field appears twice"
        if names[-3:] != SIGNATURE:
            return 1002, "the signature fields are not last"
        values = dict(fields)
        if any(v == "" for v in values.values()):
            return 1002, "an empty field was sent"
        head = names[:-3]
        expected = ENDPOINTS[endpoint]
        # The signature's own device field, when the caller's form has none.
        if head and head[-1] == "device" and (expected is None or "device" not in expected):
            head = head[:-1]
        if endpoint == "3rdlogin/bind":
            if head[-2:] not in (["nid", "ntoken"], ["openid", "token"]):
                return 1002, "the bind form does not end with the account"
            problem = self.check_bind_form(head[:-2], values)
            if problem:
                return 1002, problem
        else:
            it = iter(expected)
            if not all(any(name == e for e in it) for name in head):
                return 1002, "fields out of order or unknown"
        if values["clientid"] != self.clientid:
            return 1004, "unknown client"
        ts = values["timestamp"]
        if not ts.isdigit() or abs(int(ts) - time.time()) > self.window:
            return 1004, "timestamp outside the window"
        if values["sig"] != hashlib.md5((self.clientkey + ts).encode()).hexdigest():
            return 1004, "bad signature"
        return 0, ""

    def check_bind_form(self, names, values):
        # Only the outside providers' binds carry openId; the account client's own binds have forms of their own.
        known = BIND_FORMS.get(values.get("accounttype"))
        if known is None or "openId" not in values:
            return ""
        order, extra_wanted = known
        if names != order:
            return "bind form fields %s, expected %s" % (names, order)
        if values.get("platform") != "1":
            return "bind form platform is not 1"
        try:
            extra = json.loads(values.get("extra", ""))
        except ValueError:
            return "bind form extra is not JSON"
        if not isinstance(extra, dict):
            return "bind form extra is not an object"
        for key, want in extra_wanted.items():
            if key not in extra or (want is not None and extra[key] != want):
                return "bind form extra lacks %s=%s" % (key, want)
        if values.get("accounttype") == "8" and "token" in extra:
            return "the LINE token belongs in the form, not in extra"
        return ""

    # ---- endpoints (lock held); each answers a dict ----

    def serve(self, endpoint, v):
        handler = getattr(self, "do_" + endpoint.replace("3rdlogin/", "third_"))
        return handler(v)

    def do_genguest(self, v):
        n = len(self.accounts) + 1
        account = f"G_{n:04d}"
        rec = self.add_account(account, f"{self.marker}gp{n}+x", guest=True, device=v.get("device", ""))
        return {"ret": 0, "account": rec["account"], "password": rec["password"]}

    def do_login(self, v):
        rec = self.accounts.get(v.get("account", ""))
        if rec is None:
            return {"ret": 1020}
        if rec["password"] != v.get("password"):
            return {"ret": 1009, "msg": "wrong password, try again"}
        rec["token"] = self.new_token()
        return {"ret": 0, "nid": rec["nid"], "token": rec["token"]}

    def do_regaccount(self, v):
        account = v.get("account", "")
        if account in self.accounts:
            return {"ret": 1007}
        rec = self.add_account(account, v.get("password", ""), email=v.get("email", ""),
                               realname=v.get("realname", ""), realid=v.get("realid", ""))
        return {"ret": 0, "nid": rec["nid"]}

    def do_phonecode(self, v):
        phone = v.get("phone", "")
        self.codes[phone] = f"{secrets.randbelow(1000000):06d}"
        return {"ret": 0}

    def do_regphone(self, v):
        phone = v.get("phone", "")
        if self.codes.get(phone) != v.get("code"):
            return {"ret": 1006}
        if phone in self.accounts:
            return {"ret": 1008}
        self.add_account(phone, v.get("password", ""), phone=phone, realname=v.get("realname", ""),
                         realid=v.get("realid", ""))
        return {"ret": 0}

    def bind_guest(self, v, account, **extra):
        guest = self.accounts.get(v.get("gaccount", ""))
        if guest is None or not guest["guest"]:
            return {"ret": 1020}
        if guest["password"] != v.get("gpassword"):
            return {"ret": 1009}
        if account in self.accounts:
            return {"ret": 1007}
        rec = self.add_account(account, v.get("password", ""), realname=v.get("realname", ""),
                               realid=v.get("realid", ""), **extra)
        rec["nid"] = guest["nid"]
        guest["boundTo"] = account
        return {"ret": 0}

    def do_bindguestaccount(self, v):
        return self.bind_guest(v, v.get("account", ""), email=v.get("email", ""))

    def do_bindguestphone(self, v):
        phone = v.get("phone", "")
        if self.codes.get(phone) != v.get("code"):
            return {"ret": 1006}
        return self.bind_guest(v, phone, phone=phone)

    def do_bindrealinfo(self, v):
        rec = self.by_nid(v.get("nid"), v.get("token"))
        if rec is None:
            return {"ret": 1012}
        rec["realname"], rec["realid"] = v.get("realname", ""), v.get("realid", "")
        return {"ret": 0}

    def do_getrealinfo(self, v):
        rec = self.by_nid(v.get("nid"), v.get("token"))
        if rec is None:
            return {"ret": 1012}
        return {"ret": 0, "realname": rec["realname"], "realid": rec["realid"]}

    def do_getrealconfig(self, v):
        return {"ret": 0, "rstatus": self.rstatus}

    def do_third_login(self, v):
        try:
            extra = json.loads(v.get("extra", "{}"))
        except ValueError:
            return {"ret": 1002, "msg": "extra is not JSON"}
        if not isinstance(extra, dict) or extra.get("accounttype") != v.get("accounttype"):
            return {"ret": 1002, "msg": "extra does not match"}
        key = f"{v.get('accounttype')}:{v.get('openid', '')}"
        rec = self.outside.get(key)
        if rec is None:
            rec = {"nid": self.new_nid(), "token": self.new_token(), "bound": [], "account": key}
            self.outside[key] = rec
        rec["extra"] = extra
        rec["form"] = {k: v[k] for k in v if k not in SIGNATURE}
        return {"ret": 0, "nid": rec["nid"], "token": rec["token"], "accounttype": v.get("accounttype")}

    def do_third_name(self, v):
        nid = v.get("nid", "")
        for rec in list(self.accounts.values()) + list(self.outside.values()):
            if rec["nid"] == nid:
                return {"ret": 0, "nid": nid, "platforms": rec["bound"]}
        return {"ret": 1020}

    def do_third_bind(self, v):
        if "ntoken" in v:
            rec = self.by_nid(v.get("nid"), v.get("ntoken"))
        else:
            rec = self.by_nid(v.get("openid"), v.get("token"))
        if rec is None:
            return {"ret": 1012, "msg": "token verify failed"}
        form = {k: val for k, val in v.items() if k not in SIGNATURE + ["nid", "ntoken", "openid", "token"]}
        rec["bound"].append(form)
        return {"ret": 0}

    def do_announcelist(self, v):
        return {"ret": 0, "list": self.announcements.get(v.get("type", ""), [])}

    def do_kvgameconfig(self, v):
        return {"ret": 0, "keys": self.kvkeys}

    # ---- faults ----

    def take_fault(self, endpoint):
        for f in self.faults:
            if f["endpoint"] in (endpoint, "*") and f["count"] > 0:
                f["count"] -= 1
                return f
        return None


def encode_reply(reply):
    # Compact separators: the only spaces left are inside values.
    text = json.dumps(reply, ensure_ascii=False, separators=(",", ":"))
    return text.replace("+", "\\u002b").replace(" ", "+").encode("utf-8")


def make_handler(service):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self, code, body, content_type="application/json", headers=()):
            self.send_response(code)
            self.send_header("Content-Type", content_type)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

        def do_GET(self):
            self.answer(405, b"POST only", "text/plain")

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length) if length else b""
            target = self.path
            path, _, _ = target.partition("?")
            base = next((b for b in BASES if path.startswith(b)), None)
            endpoint = path[len(base):] if base else None
            entry = {"path": target, "base": base, "endpoint": endpoint, "fields": [], "problem": ""}
            reply = None
            fault = None
            with service.lock:
                service.requests.append(entry)
                if endpoint not in ENDPOINTS:
                    entry["problem"] = "unknown path"
                    reply = {"ret": 1002, "msg": "unknown path"}
                elif endpoint in QUERY_ENDPOINTS and not target.endswith("?"):
                    entry["problem"] = "the URL lacks its '?'"
                    reply = {"ret": 1002}
                elif self.headers.get("Content-Type", "").split(";")[0].strip() != "application/x-www-form-urlencoded":
                    entry["problem"] = "content type"
                    reply = {"ret": 1002}
                else:
                    try:
                        fields = urllib.parse.parse_qsl(raw.decode("utf-8"), keep_blank_values=True,
                                                        strict_parsing=True, errors="strict")
                    except (ValueError, UnicodeDecodeError):
                        fields = None
                    if fields is None:
                        entry["problem"] = "the body does not decode"
                        reply = {"ret": 1002}
                    else:
                        entry["fields"] = fields
                        ret, problem = service.check(endpoint, fields)
                        entry["problem"] = problem
                        if ret:
                            reply = {"ret": ret, "msg": problem}
                        else:
                            fault = service.take_fault(endpoint)
                            reply = service.serve(endpoint, dict(fields[:-3]))
            if fault:
                kind = fault["kind"]
                if kind == "delay":
                    time.sleep(float(fault.get("seconds", 7)))
                elif kind == "http500":
                    return self.answer(500, b"internal error", "text/plain")
                elif kind == "notjson":
                    return self.answer(200, b"<html>ret=0 " + service.marker.encode() + b"</html>", "text/html")
                elif kind == "missingkeys":
                    return self.answer(200, b'{"ret":0}')
                elif kind == "oversize":
                    pad = "x" * (1024 * 1024 + 16)
                    return self.answer(200, json.dumps({"ret": 0, "pad": pad}).encode())
                elif kind == "redirect":
                    return self.answer(int(fault.get("status", 307)), b"", "text/plain",
                                       [("Location", fault["location"])])
                elif kind == "ret":
                    return self.answer(200, encode_reply({"ret": int(fault["ret"]), "msg": fault.get("msg", "failed")}))
                elif kind == "drop":
                    self.close_connection = True
                    try:
                        self.connection.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                    return
            self.answer(200, encode_reply(reply))

    return Handler


def make_control(service):
    class Control(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self, obj):
            body = json.dumps(obj, ensure_ascii=False).encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

        def do_GET(self):
            with service.lock:
                if self.path == "/requests":
                    return self.answer(service.requests)
                if self.path == "/state":
                    return self.answer({"accounts": service.accounts, "codes": service.codes,
                                        "outside": service.outside})
            self.answer({"error": "unknown"})

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length) if length else b""
            body = json.loads(raw or b"{}")
            if self.path == "/reset":
                service.reset()
                return self.answer({"ok": True})
            with service.lock:
                if self.path == "/fault":
                    body.setdefault("count", 1)
                    service.faults.append(body)
                    return self.answer({"ok": True})
                if self.path == "/sequence":
                    for entry in body.get("answers", []):
                        service.faults.append(dict(entry, endpoint=body["endpoint"], count=1))
                    return self.answer({"ok": True})
                if self.path == "/config":
                    if "rstatus" in body:
                        service.rstatus = body["rstatus"]
                    if "kvkeys" in body:
                        service.kvkeys = body["kvkeys"]
                    if "announcements" in body:
                        service.announcements = body["announcements"]
                    return self.answer({"ok": True})
            self.answer({"error": "unknown"})

    return Control


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--clientid", required=True)
    parser.add_argument("--clientkey", required=True)
    parser.add_argument("--marker", default="")
    parser.add_argument("--window", type=int, default=300)
    args = parser.parse_args()

    service = Service(args.clientid, args.clientkey, args.marker, args.window)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(service))
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    control = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_control(service))
    control.daemon_threads = True
    threading.Thread(target=control.serve_forever, daemon=True).start()
    print(server.server_address[1], control.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
