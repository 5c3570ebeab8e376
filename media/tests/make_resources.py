#!/usr/bin/env python3
"""Writes the media files of the player MIDlets (run once; the outputs are kept in
resources/): tune.mid, a format 0 MIDI file of three square-lead notes (A4 300 ms, C5 300
ms, E5 600 ms at 120 bpm); tone.wav, 400 ms of a 660 Hz sine, 16-bit mono at 8000 Hz
and half amplitude; and two SMAF files of square-lead notes, each note sounding its whole
length: tune.mmf, a Mobile Standard score track (G4 250 ms, B4 250 ms, D5 500 ms, in units
of 5 ms); tune_hps.mmf, a Handyphone Standard one (A4 300 ms, C5 300 ms, in units of
10 ms); and scale.mmf, Mobile Standard again: the eight notes of C major from C5 to C6,
250 ms each; tune_compressed.mmf, tune.mmf's score with its sequence data Huffman-compressed
(a Mobile Standard compressed track) and two phrases marked (melody A 0 to 500 ms, the
refrain 500 to 1000 ms). For the sound-field MIDlets: phrase_a.mmf (A4 400 ms) and phrase_b.mmf (A4
800 ms), SMAF phrases (an MMMG chunk beside the score track); long.mid (A4 2400 ms),
short.mid (A4 200 ms) and note.mid (A4 400 ms), one square-lead note each; audio.mmf, SMAF
audio of an 880 Hz sine (400 ms, ADPCM). For the karaoke MIDlet: karaoke.mmf, Mobile
Standard with the karaoke information "MD:ref1" and two parts, C5 at 0 ms, E5 at 200 ms
and G5 at 400 ms on channel 0 and C3 at 0 ms on channel 1. For the SMAF controls MIDlet:
parts.mmf, Mobile Standard (units of 5 ms) with a voice part ("a": one voiced syllable,
220 Hz for 150 ms, from the start), A4 on channel 0 from 300 to 700 ms and E5 on channel
1 from 900 to 1300 ms, each note preceded by a user event (3, then 5). For the picture
MIDlet: pictures.mmf, four square-lead notes of 400 ms (G4 B4 D5 G5) with a graphics track
in the library's layout (smaf_graphics_reader.h): a 96 x 64 display on dark blue; from 0 ms
a red 32 x 24 picture with a transparent 8 x 8 hole (its pixels 12 to 19, 8 to 15) at
(8, 8) on plane 1; from 600 ms a green 16 x 16 picture at (32, 24) on plane 2; from 1200 ms
plane 1 cleared and the background dark red.

imagemagick.mng is not written here but by ImageMagick, as users make their animations
(no FRAM chunks, a TERM chunk that repeats for ever): red, lime and blue 16 x 16 frames
of 200 ms each, made by
    convert -delay 20 -size 16x16 xc:red xc:lime xc:blue imagemagick.mng
and imagemagick_delays.mng the same frames of 200, 500 and 1110 ms (FRAM chunks, the last
frame's time in the TERM chunk), made by
    convert -size 16x16 -delay 20 xc:red -delay 50 xc:lime -delay 111 xc:blue imagemagick_delays.mng
ramble.mid is not written here either but by abc2midi (Debian's abcmidi 20230208), from the
tune ramble.abc beside this script: 32 bars of 4/4 at 120 bpm (64 s) of melody (piano),
guitar chords, a bass line and a hi-hat, as a user's tool writes a MIDI file, made by
    abc2midi ramble.abc -o resources/ramble.mid"""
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


def midi_file(notes):
    """A format 0 file at 120 bpm (480 ticks = 500 ms) of square-lead notes (key, ms)."""
    track = vlq(0) + b"\xff\x51\x03" + (500000).to_bytes(3, "big") + vlq(0) + b"\xc0\x50"
    for key, ms in notes:
        track += vlq(0) + bytes([0x90, key, 100]) + vlq(ms * 480 // 500) + bytes([0x80, key, 0])
    track += vlq(0) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track


for name, notes in (("long.mid", [(69, 2400)]), ("short.mid", [(69, 200)]), ("note.mid", [(69, 400)])):
    with open(os.path.join(here, name), "wb") as f:
        f.write(midi_file(notes))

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


def chunk(name, body):
    return name + struct.pack(">I", len(body)) + body


def smaf(format_type, timebase, track, sequence, extra=b"", seek=b"", info=b"ST:Tune,", voice=b""):
    channel_status = bytes(2 if format_type == 0 else 16)
    score = bytes([format_type, 0, timebase, timebase]) + channel_status
    if seek:
        score += chunk(b"MspI", seek)  # seek and phrase information
    if voice:
        score += chunk(b"Mthv", chunk(b"Mhvs", voice))  # HV data: the voice part's script
    score += chunk(b"Mtsq", sequence)
    body = chunk(b"CNTI", bytes([0, 0x32, 1, 0, 0]) + info) + chunk(b"MTR" + bytes([track]), score) + extra
    return chunk(b"MMMD", body + b"\0\0")  # CRC left 0




def mobile_notes(notes):
    sequence = b"\x00\xc0\x50"  # program 80 on channel 0
    previous = 0
    for key, units in notes:
        sequence += vlq(previous) + bytes([0x90, key, 100]) + vlq(units)
        previous = units
    return sequence + vlq(previous) + b"\xff\x2f\x00"


with open(os.path.join(here, "tune.mmf"), "wb") as f:
    f.write(smaf(2, 0x03, 5, mobile_notes(((67, 50), (71, 50), (74, 100)))))
for name, key, units in (("phrase_a.mmf", 69, 80), ("phrase_b.mmf", 69, 160)):
    with open(os.path.join(here, name), "wb") as f:
        f.write(smaf(2, 0x03, 5, mobile_notes(((key, units),)), chunk(b"MMMG", b"\0\0")))


def huffman(data):
    """Compressed sequence data: the size, then (most significant bit first) the code tree in
    preorder, 1 a branch whose 0 side follows first, 0 a leaf and its eight bits, then the
    codes of the bytes."""
    import heapq
    counts = {}
    for b in data:
        counts[b] = counts.get(b, 0) + 1
    heap = [(n, i, b) for i, (b, n) in enumerate(sorted(counts.items()))]
    heapq.heapify(heap)
    order = len(heap)
    while len(heap) > 1:
        n1, _, a = heapq.heappop(heap)
        n2, _, b = heapq.heappop(heap)
        heapq.heappush(heap, (n1 + n2, order, (a, b)))
        order += 1
    bits, codes = [], {}

    def walk(node, path):
        if isinstance(node, tuple):
            bits.append(1)
            walk(node[0], path + [0])
            walk(node[1], path + [1])
        else:
            bits.append(0)
            bits.extend((node >> k) & 1 for k in range(7, -1, -1))
            codes[node] = path

    walk(heap[0][2], [])
    for b in data:
        bits.extend(codes[b])
    bits.extend([0] * (-len(bits) % 8))
    packed = bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
    return struct.pack(">I", len(data)) + packed


with open(os.path.join(here, "tune_compressed.mmf"), "wb") as f:
    # Phrases: melody A over the first two notes, the refrain over the last (units of 5 ms).
    phrases = b"PA:" + struct.pack(">II", 0, 100) + b"," + b"PR:" + struct.pack(">II", 100, 200) + b","
    f.write(smaf(1, 0x03, 5, huffman(mobile_notes(((67, 50), (71, 50), (74, 100)))), seek=phrases))
with open(os.path.join(here, "scale.mmf"), "wb") as f:
    f.write(smaf(2, 0x03, 5, mobile_notes([(key, 50) for key in (72, 74, 76, 77, 79, 81, 83, 84)])))

# Handyphone notes: channel (2 bits), octave (2 bits), note (4 bits); key 36 + 12 octave + note.
handyphone = b"\x00\x00\x30\x50"  # program 80 on channel 0
handyphone += b"\x00" + bytes([0x29, 30])  # A4, 30 units
handyphone += bytes([30, 0x30, 30])  # C5 after 30 units, 30 units
handyphone += bytes([30]) + b"\x00\x00\x00"  # the end after 30 units
with open(os.path.join(here, "tune_hps.mmf"), "wb") as f:
    f.write(smaf(0, 0x10, 1, handyphone))


def smaf_adpcm(samples):
    """4-bit SMAF ADPCM, low nibble first: each code the one whose decoded sample comes
    nearest (predictor += step * (2 * magnitude + 1) / 8 with the sign bit 3; the step
    scaled by 230, 230, 230, 230, 307, 409, 512, 614 / 256 by magnitude, kept in 127..24576)."""
    scale = (230, 230, 230, 230, 307, 409, 512, 614)
    predictor, step, codes = 0, 127, []
    for sample in samples:
        best = None
        for code in range(16):
            change = int((2 * (code & 7) + 1) * step / 8)
            value = max(-32768, min(32767, predictor - change if code & 8 else predictor + change))
            if best is None or abs(value - sample) < abs(best[1] - sample):
                best = (code, value, max(127, min(24576, step * scale[code & 7] >> 8)))
        codes.append(best[0])
        predictor, step = best[1], best[2]
    if len(codes) % 2:
        codes.append(0)
    return bytes(codes[i] | codes[i + 1] << 4 for i in range(0, len(codes), 2))


# audio.mmf: SMAF audio, one audio track whose wave is 400 ms of an 880 Hz sine at half
# amplitude, 8000 Hz mono ADPCM (wave type 0x11).
sine = [round(0.5 * 32767 * math.sin(2 * math.pi * 880 * i / 8000)) for i in range(8000 * 400 // 1000)]
atr = bytes([0, 0, 0x11, 0, 2, 2]) + chunk(b"Awa\x01", smaf_adpcm(sine))
audio_body = chunk(b"CNTI", bytes([0, 0x32, 1, 0, 0]) + b"ST:Audio,") + chunk(b"ATR\x00", atr)
with open(os.path.join(here, "audio.mmf"), "wb") as f:
    f.write(chunk(b"MMMD", audio_body + b"\0\0"))

# karaoke.mmf: the melody part on channel 0 and an accompaniment on channel 1 (units of 5 ms).
karaoke = b"\x00\xc0\x50\x00\xc1\x50"
karaoke += vlq(0) + bytes([0x90, 72, 100]) + vlq(40)
karaoke += vlq(0) + bytes([0x91, 48, 100]) + vlq(160)
karaoke += vlq(40) + bytes([0x90, 76, 100]) + vlq(40)
karaoke += vlq(40) + bytes([0x90, 79, 100]) + vlq(80)
karaoke += vlq(80) + b"\xff\x2f\x00"
with open(os.path.join(here, "karaoke.mmf"), "wb") as f:
    f.write(smaf(2, 0x03, 5, karaoke, info=b"ST:Song,MD:ref1,"))

# parts.mmf: user event n is the exclusive message 43 79 06 7F 10 n F7.
def user_event(n):
    return b"\xf0\x07\x43\x79\x06\x7f\x10" + bytes([n]) + b"\xf7"


parts = b"\x00\xc0\x50\x00\xc1\x50"  # program 80 on channels 0 and 1
parts += vlq(60) + user_event(3) + vlq(0) + bytes([0x90, 69, 100]) + vlq(80)
parts += vlq(120) + user_event(5) + vlq(0) + bytes([0x91, 76, 100]) + vlq(80)
parts += vlq(80) + b"\xff\x2f\x00"
with open(os.path.join(here, "parts.mmf"), "wb") as f:
    f.write(smaf(2, 0x03, 5, parts, info=b"ST:Parts,", voice=b"a"))

# pictures.mmf: the graphics track (timebase 4 ms, RGB555 pixels most significant byte first).
TRANSPARENT, RED, GREEN, DARK_BLUE, DARK_RED = 0x8000, 0x7C00, 0x03E0, 0x0010, 0x4000


def picture(width, height, colour, hole=None):
    pixels = []
    for y in range(height):
        for x in range(width):
            inside = hole and hole[0] <= x < hole[2] and hole[1] <= y < hole[3]
            pixels.append(TRANSPARENT if inside else colour)
    return struct.pack(">HH", width, height) + b"".join(struct.pack(">H", p) for p in pixels)


def show(duration, plane, image, x, y):
    return vlq(duration) + bytes([0x01, plane, image]) + struct.pack(">hh", x, y)


graphics_sequence = (show(0, 1, 0, 8, 8) + show(150, 2, 1, 32, 24) + vlq(150) + bytes([0x02, 1])
                     + vlq(0) + bytes([0x03]) + struct.pack(">H", DARK_RED) + vlq(0) + b"\xff\x2f\x00")
gtr = bytes([0, 0, 0, 0, 0x02, 0]) + chunk(b"Gtsu", struct.pack(">HHH", 96, 64, DARK_BLUE))
gtr += chunk(b"Gimd", picture(32, 24, RED, (12, 8, 20, 16)) + picture(16, 16, GREEN)) + chunk(b"Gtsq", graphics_sequence)
with open(os.path.join(here, "pictures.mmf"), "wb") as f:
    f.write(smaf(2, 0x02, 5, mobile_notes([(67, 100), (71, 100), (74, 100), (79, 100)]),
                 extra=chunk(b"GTR\x00", gtr)))
