#!/usr/bin/python3
"""Loopback game-server peer: the two frame layouts and RC4, standard library only.

Binds 127.0.0.1 on a port the system chooses and prints "port N" first.

Scripted mode (default): the test drives it line by line on stdin and reads its reports on stdout.
  mode plain|sn              layout for what it sends and how it cuts what it receives
  key HEX|none               RC4 key for frame bodies, both directions (fresh state per frame)
  raw HEX                    writes the bytes as they are to the newest connection
  frame MSGID SN HEXPAYLOAD  writes one frame in the current layout (SN unused in plain mode)
  burst COUNT MSGID SIZE     writes COUNT frames of SIZE payload bytes in one write
  sleep SECONDS
  close                      closes the newest connection
  resume                     (with --stall) starts reading the newest connection, counting frames
  tally                      reports what the counting reader of the newest connection has read:
                             whole frames, bytes, and breaks (a frame whose MSGID is not the one
                             before it plus 1)
  ping                       answers "pong" once every earlier command is done
Reports:
  port N | accepted CONN | frame CONN MSGID SN HEXPAYLOAD HEXWIREBODY | eof CONN | bad CONN TEXT | pong
  tally CONN FRAMES BYTES BREAKS

--stall: a server that stops reading. Connections are accepted and not read from until "resume";
what the client sends piles up in the system's buffers and then in the client.

Echo mode (--echo, the demo's game server): answers every frame MSGID with frame MSGID + 1 whose
payload is b"echo: " + the payload, in the layout given by --sn and the cipher given by --key.
--port-file PATH writes the port there as well.

--selftest checks the RC4 here against RFC 6229's keystreams and exits 0 when they match.
"""
import argparse
import socket
import struct
import sys
import threading
import time


def rc4_init(key):
    if not key:
        raise ValueError("RC4 needs a key")
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    return s


def rc4_crypt(data, box):
    s = list(box)
    i = j = 0
    out = bytearray(data)
    for n in range(len(out)):
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out[n] ^= s[(s[i] + s[j]) % 256]
    return bytes(out)


# RFC 6229, section 2: keystream bytes at offsets 0 and 4096 for three of its keys.
RFC6229 = [
    ("0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"),
    ("0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"),
    ("0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"),
    ("0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"),
]


def selftest():
    for key, offset, expected in RFC6229:
        stream = rc4_crypt(bytes(offset + 16), rc4_init(bytes.fromhex(key)))
        if stream[offset:].hex() != expected:
            print("mismatch", key, offset, stream[offset:].hex())
            return 1
    print("ok")
    return 0


class Codec:
    def __init__(self, sn=False, key=None):
        self.sn = sn
        self.box = rc4_init(key) if key else None

    def build(self, msg_id, sn, payload):
        body = struct.pack("<HH", msg_id, sn) + payload if self.sn else struct.pack("<H", msg_id) + payload
        wire = rc4_crypt(body, self.box) if self.box else body
        return (struct.pack("<I", len(body)) if self.sn else struct.pack("<H", len(body))) + wire

    def cut(self, buf):
        """Complete frames at the start of buf: a list of (msg_id, sn, payload, wire body), and the rest."""
        frames = []
        head = 4 if self.sn else 2
        while len(buf) > head:
            (length,) = struct.unpack_from("<I" if self.sn else "<H", buf)
            if length == 0:
                buf = buf[head:]
                continue
            if len(buf) - head < length:
                break
            wire = buf[head:head + length]
            buf = buf[head + length:]
            body = rc4_crypt(wire, self.box) if self.box else wire
            if self.sn:
                msg_id, sn = struct.unpack_from("<HH", body)
                frames.append((msg_id, sn, body[4:], wire))
            else:
                (msg_id,) = struct.unpack_from("<H", body)
                frames.append((msg_id, 0, body[2:], wire))
        return frames, buf


class Scripted:
    def __init__(self, server, stall=False):
        self.server = server
        self.codec = Codec()
        self.lock = threading.Lock()
        self.conns = []
        self.stall = stall
        self.tallies = {}

    def say(self, *words):
        with self.lock:
            sys.stdout.write(" ".join(str(w) for w in words) + "\n")
            sys.stdout.flush()

    def accept_loop(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.conns.append(conn)
            cid = len(self.conns)
            self.say("accepted", cid)
            if not self.stall:
                threading.Thread(target=self.read_loop, args=(conn, cid), daemon=True).start()

    def received(self, conn, cid, size):
        """What the connection receives, read by read, until it ends (reported as "eof")."""
        while True:
            try:
                data = conn.recv(size)
            except OSError:
                data = b""
            if not data:
                self.say("eof", cid)
                return
            yield data

    def read_loop(self, conn, cid):
        buf = b""
        for data in self.received(conn, cid, 65536):
            buf += data
            try:
                frames, buf = self.codec.cut(buf)
            except Exception as e:  # a frame the peer cannot read
                self.say("bad", cid, repr(e).replace(" ", "_"))
                return
            for msg_id, sn, payload, wire in frames:
                self.say("frame", cid, msg_id, sn, payload.hex() or "-", wire.hex())

    def tally_loop(self, conn, cid):
        """Reads without reporting each frame (they may be many and large): counts them."""
        buf = b""
        tally = self.tallies[cid]
        last = None
        for data in self.received(conn, cid, 1 << 20):
            buf += data
            frames, buf = self.codec.cut(buf)
            with self.lock:
                for msg_id, _, _, _ in frames:
                    if last is not None and msg_id != (last + 1) % 65536:
                        tally[2] += 1
                    last = msg_id
                tally[0] += len(frames)
                tally[1] += len(data)

    def newest(self):
        return self.conns[-1]

    def run(self):
        threading.Thread(target=self.accept_loop, daemon=True).start()
        for line in sys.stdin:
            words = line.split()
            if not words:
                continue
            cmd, args = words[0], words[1:]
            try:
                if cmd == "mode":
                    self.codec.sn = args[0] == "sn"
                elif cmd == "key":
                    self.codec.box = None if args[0] == "none" else rc4_init(bytes.fromhex(args[0]))
                elif cmd == "raw":
                    self.newest().sendall(bytes.fromhex(args[0]))
                elif cmd == "frame":
                    payload = b"" if len(args) < 3 or args[2] == "-" else bytes.fromhex(args[2])
                    self.newest().sendall(self.codec.build(int(args[0]), int(args[1]), payload))
                elif cmd == "burst":
                    count, msg_id, size = int(args[0]), int(args[1]), int(args[2])
                    one = self.codec.build(msg_id, 0, bytes(i % 251 for i in range(size)))
                    self.newest().sendall(one * count)
                elif cmd == "sleep":
                    time.sleep(float(args[0]))
                elif cmd == "close":
                    conn = self.newest()
                    conn.shutdown(socket.SHUT_RDWR)
                    conn.close()
                elif cmd == "resume":
                    cid = len(self.conns)
                    self.tallies[cid] = [0, 0, 0]
                    threading.Thread(target=self.tally_loop, args=(self.newest(), cid), daemon=True).start()
                elif cmd == "tally":
                    cid = len(self.conns)
                    with self.lock:
                        frames, count, breaks = self.tallies.get(cid, [0, 0, 0])
                    self.say("tally", cid, frames, count, breaks)
                elif cmd == "ping":
                    self.say("pong")
            except Exception as e:
                self.say("error", cmd, repr(e).replace(" ", "_"))


def echo_serve(server, codec):
    def serve(conn):
        buf = b""
        with conn:
            while True:
                data = conn.recv(65536)
                if not data:
                    return
                frames, buf = codec.cut(buf + data)
                for msg_id, sn, payload, _ in frames:
                    conn.sendall(codec.build((msg_id + 1) % 65536, sn, b"echo: " + payload))

    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--selftest", action="store_true")
    ap.add_argument("--echo", action="store_true")
    ap.add_argument("--sn", action="store_true")
    ap.add_argument("--key", default="")
    ap.add_argument("--port-file", default="")
    ap.add_argument("--stall", action="store_true")
    a = ap.parse_args()
    if a.selftest:
        return selftest()
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    port = server.getsockname()[1]
    if a.port_file:
        with open(a.port_file + ".tmp", "w") as f:
            f.write(str(port))
        import os
        os.replace(a.port_file + ".tmp", a.port_file)
    sys.stdout.write("port %d\n" % port)
    sys.stdout.flush()
    if a.echo:
        echo_serve(server, Codec(a.sn, bytes.fromhex(a.key) if a.key else None))
    else:
        Scripted(server, a.stall).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
