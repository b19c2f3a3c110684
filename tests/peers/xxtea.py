#!/usr/bin/python3
"""Reference XXTEA (Corrected Block TEA) for the cipher tests, standard library only.

Reads lines "enc HEXDATA HEXKEY" or "dec HEXDATA HEXKEY" on stdin and answers each with one line:
the result in hex, or "none" when decryption finds no valid length. An empty field is "-".
Encryption appends the data's byte length as a last word; the key is zero-padded or cut to 16.
"""
import struct
import sys

DELTA = 0x9E3779B9
M = 0xFFFFFFFF


def words(b):
    b = b + b"\0" * (-len(b) % 4)
    return list(struct.unpack("<%dI" % (len(b) // 4), b))


def key_words(k):
    return words((k + b"\0" * 16)[:16])


def mx(s, y, z, p, e, k):
    return ((((z >> 5) ^ (y << 2) & M) + ((y >> 3) ^ (z << 4) & M)) ^ ((s ^ y) + (k[(p & 3) ^ e] ^ z))) & M


def encrypt(data, key):
    if not data:
        return data
    v = words(data) + [len(data)]
    k = key_words(key)
    n = len(v)
    z, s = v[-1], 0
    for _ in range(6 + 52 // n):
        s = (s + DELTA) & M
        e = (s >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            v[p] = (v[p] + mx(s, y, z, p, e, k)) & M
            z = v[p]
    return struct.pack("<%dI" % n, *v)


def decrypt(data, key):
    if not data:
        return data
    v = words(data)
    k = key_words(key)
    n = len(v)
    if n >= 2:
        s = ((6 + 52 // n) * DELTA) & M
        y = v[0]
        while s:
            e = (s >> 2) & 3
            for p in range(n - 1, -1, -1):
                z = v[p - 1]
                v[p] = (v[p] - mx(s, y, z, p, e, k)) & M
                y = v[p]
            s = (s - DELTA) & M
    m = struct.unpack("<i", struct.pack("<I", v[-1]))[0]
    total = 4 * n
    if m < 0 or m < total - 7 or m > total - 4:
        return None
    return struct.pack("<%dI" % n, *v)[:m]


def field(f):
    return b"" if f == "-" else bytes.fromhex(f)


for line in sys.stdin:
    parts = line.split()
    if len(parts) != 3:
        continue
    op, data, key = parts[0], field(parts[1]), field(parts[2])
    out = encrypt(data, key) if op == "enc" else decrypt(data, key)
    sys.stdout.write(("none" if out is None else (out.hex() or "-")) + "\n")
    sys.stdout.flush()
