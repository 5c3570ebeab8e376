#!/usr/bin/env python3
"""Finds the notes in a rendered WAV file: one line a note, "start_ms duration_ms hz peak".

A note is a run of 5 ms frames whose 60 ms envelope is loud and whose nearest semitone stays
the same (gaps up to 60 ms inside one pitch are kept). It starts where its 5 ms frames,
sliding by 1 ms, reach a tenth of its loudest; it ends where the pitch changes when the next
note follows at once, else where those frames last reach three tenths of the loudest. Its pitch is the peak of a
zero-padded Hann-windowed FFT over the whole note (refined by a parabola), its level the peak
absolute sample.

Sounds parted by 100 ms or more of digital silence are measured apart, each on a frame grid
that begins at its first sample."""
import sys
import wave

import numpy as np


def read(path):
    with wave.open(path, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    return rate, samples.reshape(-1, channels)[:, 0]


def pitch(samples, rate, low=80.0, high=2000.0):
    n = 1 << int(np.ceil(np.log2(len(samples) * 8)))
    spectrum = np.abs(np.fft.rfft(samples * np.hanning(len(samples)), n))
    freqs = np.fft.rfftfreq(n, 1.0 / rate)
    band = (freqs >= low) & (freqs <= high)
    k = int(np.argmax(np.where(band, spectrum, 0)))
    if k < 1 or k + 1 >= len(spectrum):
        return 0.0
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-12)
    shift = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0.0
    return (k + shift) * rate / n


def envelope_of(s, hop):
    frames = len(s) // hop
    power = np.array([np.mean(s[i * hop:(i + 1) * hop] ** 2) for i in range(frames)])
    # The envelope over 60 ms: patches with detuned voices beat, and a beat is no note end.
    return power, np.sqrt(np.convolve(power, np.ones(12) / 12, mode="same"))


def sounds(s, rate):
    """The (first, end) sample spans parted by at least 100 ms of exact silence."""
    heard = np.nonzero(s)[0]
    if len(heard) == 0:
        return []
    gaps = np.nonzero(np.diff(heard) > rate // 10)[0]
    firsts = np.concatenate(([heard[0]], heard[gaps + 1]))
    lasts = np.concatenate((heard[gaps], [heard[-1]]))
    return list(zip(firsts, lasts + 1))


def notes(path):
    rate, s = read(path)
    hop = rate // 200
    if len(s) < hop:
        return []
    floor = max(1e-3, envelope_of(s, hop)[1].max() * 0.05)
    out = []
    for first, end in sounds(s, rate):
        # The silence after a sound, up to 100 ms, is its own: its envelope falls there.
        end = min(len(s), end + rate // 10)
        for start, duration, hz, peak in notes_in(s[first:end], rate, floor):
            out.append((start + first * 1000.0 / rate, duration, hz, peak))
    return out


def notes_in(s, rate, floor):
    hop = rate // 200
    frames = len(s) // hop
    power, envelope = envelope_of(s, hop)
    loud = envelope > floor

    def note_of(i):
        a, b = max(0, (i - 3) * hop), min(len(s), (i + 4) * hop)
        hz = pitch(s[a:b], rate)
        return int(round(12 * np.log2(hz / 440.0) + 69)) if hz > 0 else -1

    labels = np.array([note_of(i) if loud[i] else -1 for i in range(frames)])
    # A median over 25 ms takes out the odd frame whose coarse pitch slipped.
    smooth = labels.copy()
    for i in range(2, frames - 2):
        if loud[i]:
            smooth[i] = int(np.median(labels[i - 2:i + 3]))
    runs = []
    i = 0
    while i < frames:
        if smooth[i] < 0:
            i += 1
            continue
        j = i
        while j < frames and smooth[j] == smooth[i]:
            j += 1
        if j - i < 4:  # a slip between two notes
            i = j
            continue
        if runs and runs[-1][2] == smooth[i] and i - runs[-1][1] <= 12:
            runs[-1][1] = j
        elif (len(runs) > 1 and runs[-2][2] == smooth[i] and runs[-1][1] - runs[-1][0] <= 6
              and i - runs[-2][1] <= 12):
            # Under 30 ms of another pitch inside one note: the last one's tail ringing on.
            runs.pop()
            runs[-1][1] = j
        else:
            runs.append([i, j, smooth[i]])
        i = j
    # The edges from 5 ms frames that slide by 1 ms, so they do not hang on where the frame
    # grid meets the sound: a sound can begin at any sample.
    energy = np.concatenate(([0.0], np.cumsum(s ** 2)))
    step = rate // 1000
    out = []
    for k, (a, b, _) in enumerate(runs):
        followed = k + 1 < len(runs) and runs[k + 1][0] - b <= 6  # the next note comes at once
        follows = k > 0 and a - runs[k - 1][1] <= 6  # and this one came at once after the last
        # The edges from the frames themselves: the envelope is wider than the note.
        lowest = a * hop if follows else max(0, a * hop - hop + step)
        starts = np.arange(lowest, min(b * hop - step, len(s) - hop) + 1, step)
        run = np.sqrt((energy[starts + hop] - energy[starts]) / hop)
        # The onset from a tenth of the loudest frame; before silence the end from three
        # tenths, where the release tail that rings until the player is closed has fallen
        # away; a note followed at once by the next ends where the pitch changes.
        first = starts[np.nonzero(run > run.max() * 0.1)[0][0]]
        end = b * hop if followed else starts[np.nonzero(run > run.max() * 0.3)[0][-1]] + hop
        if end - first >= 4 * hop:
            seg = s[first:end]
            out.append((first * 1000.0 / rate, (end - first) * 1000.0 / rate, pitch(seg, rate),
                        float(np.max(np.abs(seg)))))
    return out


if __name__ == "__main__":
    for start, duration, hz, peak in notes(sys.argv[1]):
        print("%.1f %.1f %.2f %.4f" % (start, duration, hz, peak))
