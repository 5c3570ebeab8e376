#!/usr/bin/env python3
"""Writes the media files of the player MIDlets (run once; the outputs are kept in
resources/): tune.mid, a format 0 MIDI file of three square-lead notes (A4 300 ms, C5 300
ms, E5 600 ms at 120 bpm), and tone.wav, 400 ms of a 660 Hz sine, 16-bit mono at 8000 Hz
and half amplitude."""
import math
import os
import struct
import wave

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "resources")


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)


track = vlq(0) + b"\xff\x51\x03" + (500000).to_bytes(3, "big") + vlq(0) + b"\xc0\x50"
for key, ticks in ((69, 288), (72, 288), (76, 576)):  # 480 ticks = 500 ms
    track += vlq(0) + bytes([0x90, key, 100]) + vlq(ticks) + bytes([0x80, key, 0])
track += vlq(0) + b"\xff\x2f\x00"
with open(os.path.join(here, "tune.mid"), "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)

with wave.open(os.path.join(here, "tone.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(round(0.5 * 32767 * math.sin(2 * math.pi * 660 * i / 8000))))
                           for i in range(3200)))
