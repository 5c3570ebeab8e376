#!/usr/bin/env python3
"""Measures the two channels of a rendered WAV file, for the sound-field tests.

  phrases FILE  "left_onset left_end right_onset right_end" in ms: where each channel
                first reaches a tenth of its loudest and last reaches three tenths (5 ms RMS
                frames, onsets to the sample).
  pan FILE      "early late": right over left energy early in the first sound (100 to 900 ms
                after its onset) and late in it (700 to 100 ms before its end).
  tails FILE    one line a sound: "onset_ms tail_ratio", the energy 400 to 1200 ms after a
                200 ms sound began (past its release) over the energy of the sound itself."""
import sys
import wave

import numpy as np


def read(path):
    with wave.open(path, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    return rate, samples.reshape(-1, channels)


def envelope(channel, rate):
    hop = rate // 200
    frames = len(channel) // hop
    return np.sqrt(np.array([np.mean(channel[i * hop:(i + 1) * hop] ** 2) for i in range(frames)])), hop


def span(channel, rate):
    env, hop = envelope(channel, rate)
    loud = np.nonzero(env >= env.max() * 0.1)[0]
    last = np.nonzero(env >= env.max() * 0.3)[0][-1]
    first = loud[0] * hop
    # To the sample: the first one within the frame that reaches a tenth of the peak.
    peak = np.abs(channel).max()
    above = np.nonzero(np.abs(channel[first:first + 2 * hop]) >= peak * 0.1)[0]
    onset = first + (above[0] if len(above) else 0)
    return onset * 1000.0 / rate, (last + 1) * hop * 1000.0 / rate


def energy(channel, rate, from_ms, to_ms):
    a, b = int(from_ms * rate / 1000), int(to_ms * rate / 1000)
    return float(np.sum(channel[max(0, a):max(0, b)] ** 2))


def sounds(mono, rate):
    """Onsets (ms) of sounds at least 1 s apart."""
    env, hop = envelope(mono, rate)
    threshold = env.max() * 0.1
    onsets = []
    for i in np.nonzero(env >= threshold)[0]:
        t = i * hop * 1000.0 / rate
        if not onsets or t - onsets[-1] > 1000:
            onsets.append(t)
    return onsets


def main():
    mode, path = sys.argv[1], sys.argv[2]
    rate, s = read(path)
    left, right = s[:, 0], s[:, 1]
    if mode == "phrases":
        a, b = span(left, rate)
        c, d = span(right, rate)
        print("%.3f %.3f %.3f %.3f" % (a, b, c, d))
    elif mode == "pan":
        onset, end = span(left + right, rate)
        early = energy(right, rate, onset + 100, onset + 900) / max(1e-12, energy(left, rate, onset + 100, onset + 900))
        late = energy(right, rate, end - 700, end - 100) / max(1e-12, energy(left, rate, end - 700, end - 100))
        print("%.6g %.6g" % (early, late))
    elif mode == "tails":
        mono = left + right
        for onset in sounds(mono, rate):
            body = energy(mono, rate, onset, onset + 200)
            print("%.1f %.6g" % (onset, energy(mono, rate, onset + 400, onset + 1200) / max(1e-12, body)))


if __name__ == "__main__":
    main()
