#!/usr/bin/env python3
"""The tone milestone through the quor_emulator program, started as a user starts it
(`quor_emulator -direct app.jad`, what run.sh runs) on a virtual X screen of its own: the
install prompt is answered with the Return key through the X server (xdotool), the mix
goes to a WAV file, and numpy (sound_analysis.py) finds the notes the MIDlet asked for.
The program runs from a private copy of its folder (x11_emulator's Emulator), whose lock
and default project are the test's alone.

Usage: emulator_binary_test.py QUOR_EMULATOR MEDIA_JAR SOUND_ANALYSIS
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "gui", "app", "tests", "x11"))
import x11_emulator  # noqa: E402

EMULATOR = JAR = SOUND_ANALYSIS = None


def free_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    raise RuntimeError("no free X display number")


def note_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


class TestScreen:
    """The test's X server as x11_emulator's Emulator sees a screen: the variables the
    program runs with."""

    def __init__(self, env):
        self.variables = env

    def env(self):
        return dict(self.variables)


class ToneMilestoneThroughTheProgram(unittest.TestCase):
    def setUp(self):
        if not shutil.which("Xvfb") or not shutil.which("xdotool"):
            self.skipTest("Xvfb and xdotool are needed (Debian: xvfb, xdotool)")
        self.folder = tempfile.mkdtemp(prefix="media_binary_")
        self.display = ":%d" % free_display()
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while not os.path.exists("/tmp/.X11-unix/X" + self.display[1:]) and time.time() < deadline:
            time.sleep(0.1)
        self.emulator = None

    def tearDown(self):
        for process in (self.emulator and self.emulator.process, self.xvfb):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def notes(self, wav):
        out = subprocess.run([sys.executable, SOUND_ANALYSIS, wav], capture_output=True, text=True).stdout
        return [tuple(float(v) for v in line.split()) for line in out.splitlines() if line.strip()]

    def test_a_single_tone_and_a_tone_sequence_sound_as_asked(self):
        jad = os.path.join(self.folder, "media.jad")
        with open(jad, "w") as f:
            f.write("MIDlet-Name: MediaMidlets\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
                    "MicroEdition-Configuration: CLDC-1.1\nMicroEdition-Profile: MIDP-2.0\n"
                    "MIDlet-Jar-URL: %s\nMIDlet-Jar-Size: %d\nMIDlet-1: Media, , ToneMidlet\n"
                    % (JAR, os.path.getsize(JAR)))
        wav = os.path.join(self.folder, "mix.wav")
        env = dict(os.environ, DISPLAY=self.display, QUOR_SOUND_SINK="wav:" + wav)
        env.pop("QT_QPA_PLATFORM", None)
        self.emulator = x11_emulator.Emulator(os.path.dirname(EMULATOR), TestScreen(env), self.folder)
        self.emulator.start("-direct", jad)
        # The install prompt takes the Return key (its OK button has the focus); then the
        # MIDlet plays a tone, pauses 1.5 s and plays its sequence: six notes.
        notes, deadline = [], time.time() + 90
        while time.time() < deadline and len(notes) < 6:
            time.sleep(2)
            if not os.path.exists(wav) or os.path.getsize(wav) < 64000:
                subprocess.run(["xdotool", "key", "Return"], env=env, capture_output=True)
                continue
            notes = self.notes(wav)
        time.sleep(1.5)  # the last note's release
        notes = self.notes(wav)
        self.assertIsNone(self.emulator.process.poll(), "the emulator is still running")
        self.assertEqual(len(notes), 6, notes)
        # playTone(69, 500, 100); then C4 E4 C4 E4 of 250 ms and G4 of 750 ms at half volume.
        for (start, duration, hz, peak), (note, ms) in zip(notes, ((69, 500), (60, 250), (64, 250), (60, 250),
                                                                   (64, 250), (67, 750))):
            self.assertAlmostEqual(hz, note_hz(note), delta=note_hz(note) * 0.01, msg=notes)
            self.assertAlmostEqual(duration, ms, delta=max(ms * 0.05, 30), msg=notes)
        self.assertGreater(notes[1][0] - notes[0][0], 1400, "the MIDlet's pause between tone and sequence")
        self.assertAlmostEqual(notes[5][3] / notes[1][3], 0.5, delta=0.1, msg="volume 50 halves the amplitude")


if __name__ == "__main__":
    EMULATOR, JAR, SOUND_ANALYSIS = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
