#!/usr/bin/python3
"""Writes a PCM WAVE file with Python's own wave module: make_wav.py PATH RATE CHANNELS WIDTH FRAMES.

Prints the file's length in seconds as the wave module reads it back."""
import math
import sys
import wave

path, rate, channels, width, frames = sys.argv[1], *map(int, sys.argv[2:6])
with wave.open(path, "wb") as w:
    w.setnchannels(channels)
    w.setsampwidth(width)
    w.setframerate(rate)
    peak = (1 << (8 * width - 1)) - 1
    data = bytearray()
    for i in range(frames):
        v = int(peak * 0.5 * math.sin(2 * math.pi * 440 * i / rate))
        sample = (v + 128) & 0xFF if width == 1 else v
        data += (sample.to_bytes(1, "little") if width == 1 else sample.to_bytes(width, "little", signed=True)) * channels
    w.writeframes(bytes(data))
with wave.open(path, "rb") as r:
    print(repr(r.getnframes() / r.getframerate()))
