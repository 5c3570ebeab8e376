#!/usr/bin/env python3
"""The handset's shared record-store quota as a user meets it, in vmrun and in the
emulator program (offscreen, installing with -direct): freed and rewritten records give
their room back before a store reports itself full, also after the application was
killed (SIGKILL) in the middle of its writes, and no acknowledged write is lost when the
kill comes in the middle of a write or of the compaction that gives the room back.

    rms_quota_test.py BIN_DIR QUOTA_JAR OTHER_JAR X11_DIR

QUOTA_JAR and OTHER_JAR hold the Quota* MIDlets (java/quota) as two suites, Acme's
Quota and Other; X11_DIR holds x11_emulator.py, which runs the program.
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BIN = QUOTA_JAR = OTHER_JAR = None
x11_emulator = None
SMALL, SLOTS = 1000, 8


def acks(output):
    """The sequence numbers of the whole "ack" lines (a kill may cut the last one)."""
    return [int(n) for n in re.findall(r"^ack (\d+)\n", output, re.M)]


class VmrunQuota(unittest.TestCase):
    """vmrun's folder (QUOR_APP_FOLDER) has the handset's default quota of 8,000 KB + 118."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rms_quota_vmrun_")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def command(self, midlet):
        return [os.path.join(BIN, "vmrun"), "-jar", QUOTA_JAR, "javax.microedition.midlet.MIDlet", midlet]

    def env(self):
        return dict(os.environ, QUOR_APP_FOLDER=self.folder)

    def run_midlet(self, midlet):
        done = subprocess.run(self.command(midlet), env=self.env(), capture_output=True, text=True, timeout=120)
        self.assertIn("done " + midlet, done.stdout, done.stdout + done.stderr)
        # The platform's errors show on standard error; an honest run has none.
        self.assertNotIn("[ERROR", done.stderr)
        return done.stdout

    def test_a_store_file_planted_as_a_fifo_is_refused_and_named_on_standard_error(self):
        os.mkfifo(self.data_file())
        done = subprocess.run(self.command("QuotaOpen"), env=self.env(), capture_output=True, text=True, timeout=60)
        self.assertIn("failed: javax.microedition.rms.RecordStoreException", done.stdout, done.stdout + done.stderr)
        self.assertIn("cannot open %s: a FIFO, not a regular file" % self.data_file(), done.stderr)
        self.assertNotIn("PsaiMutexGet", done.stderr)

    def data_file(self):
        return os.path.join(self.folder, "0006Vendor0005Suite02")

    def test_rewriting_one_record_ten_thousand_times_never_reports_full(self):
        for run in range(2):
            output = self.run_midlet("QuotaRewrite")
            self.assertIn("rewrote 10000\n", output, "run %d" % (run + 1))
            # What the rewrites left behind is room for the store: its size and the room
            # available make the quota, less the suite's 8-byte header.
            size, available = (int(n) for n in re.search(r"^end size (\d+) available (\d+)$", output, re.M).groups())
            self.assertEqual(size, 94 + 16 + SMALL, output)
            self.assertEqual(size + available, 8000 * 1024 + 118 - 8, output)

    def test_a_store_that_a_compaction_moves_keeps_its_records(self):
        output = self.run_midlet("QuotaMoved")
        self.assertIn("rewrote 10000\nstores quota record 9999\n", output)

    def test_a_kill_in_the_middle_of_writes_and_compactions_loses_no_acknowledged_write(self):
        # Eight 20,000-byte records rewritten in turn: the quota is used up, and its room
        # given back, about every 400 writes; each run is killed at a random moment.
        randomness = random.Random(94)
        acked = [0] * SLOTS
        last = 0
        journals_left = 0
        for run in range(40):
            process = subprocess.Popen(self.command("QuotaKeep"), env=self.env(), stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, text=True)
            first = process.stdout.readline()
            self.assertTrue(first.startswith("resume "), "run %d began with %r" % (run + 1, first))
            resumed = int(first.split()[1])
            # The write under way at the kill may or may not have landed; no earlier one is lost.
            self.assertIn(resumed, (last, last + 1), "run %d resumed at %d after ack %d" % (run + 1, resumed, last))
            acked[resumed % SLOTS] = max(acked[resumed % SLOTS], resumed)
            # Killed after a random number of writes (not after a random time, so that a
            # slow machine still fills the quota as often), a moment into the next one.
            seen = []
            for _ in range(randomness.randint(300, 600)):
                seen.append(process.stdout.readline())
            time.sleep(randomness.uniform(0, 0.02))
            process.send_signal(signal.SIGKILL)
            output = "".join(seen) + process.stdout.read()
            process.stdout.close()
            process.wait()
            journals_left += any(name.endswith("~j") for name in os.listdir(self.folder))
            seqs = acks(output)
            self.assertNotIn("failed", output)
            for seq in seqs:
                acked[seq % SLOTS] = seq
            last = seqs[-1] if seqs else resumed
        self.assertGreater(last, 40 * 400, "the runs wrote too little to use the quota up often")
        check = self.run_midlet("QuotaCheck")
        stored = [int(n) for n in re.findall(r"^slot \d+ seq (-?\d+)$", check, re.M)]
        self.assertEqual(len(stored), SLOTS, check)
        for slot in range(SLOTS):
            landed = last + 1 if (last + 1) % SLOTS == slot else acked[slot]  # the write under way at the kill
            self.assertIn(stored[slot], (acked[slot], landed),
                          "slot %d holds %d, acknowledged %d" % (slot, stored[slot], acked[slot]))
        print("40 kills after %d acknowledged writes; %d left a commit to roll back" % (last, journals_left))

    def test_the_next_open_after_a_kill_gives_the_garbage_back(self):
        process = subprocess.Popen(self.command("QuotaKeep"), env=self.env(), stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        written = 0
        while written < 200:  # 200 writes: 4 MB of rewritten records, no compaction yet
            line = process.stdout.readline()
            self.assertTrue(line, "QuotaKeep ended")
            written += line.startswith("ack ")
        process.send_signal(signal.SIGKILL)
        process.stdout.close()
        process.wait()
        self.assertGreater(os.path.getsize(self.data_file()), 100 * 20000)
        self.run_midlet("QuotaOpen")
        self.assertEqual(os.path.getsize(self.data_file()), SLOTS * 20000)


class EmulatorQuota(unittest.TestCase):
    """The emulator program with the default project's quota (3,072 KB + 118)."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rms_quota_emulator_")
        self.emulator = x11_emulator.Emulator(BIN, x11_emulator.Offscreen(), self.work)
        self.emulator.use_test_project(os.path.join(BIN, "tests", "quor_test_project"))
        self.descriptors = {}

    def tearDown(self):
        self.emulator.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def descriptor(self, jar, name, midlet):
        path = x11_emulator.write_descriptor(self.work, jar, name, "Acme", "1.0", midlet)
        renamed = os.path.join(self.work, "%s-%s.jad" % (name, midlet))
        os.replace(path, renamed)
        return renamed

    def start(self, jar, name, midlet):
        at = len(self.emulator.log())
        self.emulator.start("-direct", self.descriptor(jar, name, midlet))
        return at

    def run_midlet(self, jar, name, midlet, seconds=180):
        at = self.start(jar, name, midlet)
        self.assertTrue(self.emulator.wait_log("done " + midlet, seconds, at),
                        self.emulator.log()[at:][-2000:] + self.emulator.stderr())
        output = self.emulator.log()[at:]
        self.emulator.kill()
        return output

    def test_rewriting_one_record_ten_thousand_times_never_reports_full(self):
        output = self.run_midlet(QUOTA_JAR, "Quota", "QuotaRewrite")
        self.assertIn("rewrote 10000", output)

    def test_a_second_application_keeps_its_room_after_twenty_kills(self):
        # Adds and deletes of 1,000-byte records, killed after a random second or three:
        # what the deletes freed belongs to the quota again, for every application.
        randomness = random.Random(20)
        for run in range(20):
            at = self.start(QUOTA_JAR, "Quota", "QuotaChurn")
            self.assertTrue(self.emulator.wait_log("ack ", 60, at), self.emulator.log()[at:] + self.emulator.stderr())
            time.sleep(randomness.uniform(1, 3))
            self.emulator.kill()
            self.assertNotIn("failed", self.emulator.log()[at:], "run %d" % (run + 1))
        output = self.run_midlet(OTHER_JAR, "Other", "QuotaFill")
        filled = int(re.search(r"^filled (\d+)", output, re.M).group(1))
        # 3,072 KB + 118 hold 3,096 such records of a fresh suite; the killed one keeps
        # the last it added.
        self.assertGreaterEqual(filled, 3094, output)
        print("after 20 kills the second application added %d records" % filled)


class EmulatorQuestion(unittest.TestCase):
    """With -rms_optimize_confirm the room is given back only when the user agrees to the
    question, on an X server of its own (Xvfb), answered with the keys."""

    def setUp(self):
        if not shutil.which("Xvfb") or not shutil.which("xdotool"):
            self.skipTest("Xvfb and xdotool are needed (Debian: xvfb, xdotool)")
        self.work = tempfile.mkdtemp(prefix="rms_quota_question_")
        self.screen = x11_emulator.Screen()
        self.emulator = x11_emulator.Emulator(BIN, self.screen, self.work)
        self.emulator.use_test_project(os.path.join(BIN, "tests", "quor_test_project"))

    def tearDown(self):
        self.emulator.close()
        self.screen.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def rewrite_answering(self, key):
        """QuotaRewrite's output, every question answered with key; and the questions' count."""
        jad = x11_emulator.write_descriptor(self.work, QUOTA_JAR, "Quota", "Acme", "1.0", "QuotaRewrite")
        at = len(self.emulator.log())
        self.emulator.start("-direct", jad, "-rms_optimize_confirm")
        asked, deadline = 0, time.monotonic() + 240
        while time.monotonic() < deadline and "done QuotaRewrite" not in self.emulator.log()[at:]:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^RMS$"], env=self.screen.env(),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20).stdout.split()
            for window in found:
                if subprocess.run(["xdotool", "windowfocus", "--sync", window.decode(), "key", key],
                                  env=self.screen.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=20).returncode == 0:
                    asked += 1
                    time.sleep(0.5)  # the box closes
            time.sleep(0.2)
        output = self.emulator.log()[at:]
        self.emulator.kill()
        return output, asked

    def test_the_room_comes_back_when_the_user_agrees_and_not_otherwise(self):
        output, asked = self.rewrite_answering("Escape")
        self.assertRegex(output, r"full after \d+", "no: the store is full")
        self.assertGreaterEqual(asked, 1)
        output, asked = self.rewrite_answering("Return")
        self.assertIn("rewrote 10000", output, "yes: the room is given back, as often as it runs out")
        self.assertGreaterEqual(asked, 3)


if __name__ == "__main__":
    BIN, QUOTA_JAR, OTHER_JAR = (os.path.abspath(a) for a in sys.argv[1:4])
    sys.path.insert(0, os.path.abspath(sys.argv[4]))
    import x11_emulator  # noqa: E402
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
