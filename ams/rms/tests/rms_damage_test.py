#!/usr/bin/env python3
"""Record stores over damaged files, through vmrun: the suite's store table, index, data
file, journal and rms_filelist are emptied, filled with random bytes, flipped and cut
short at many offsets, one case at a time. Each open then either gives back every record
as it was written (a flipped data byte stays the record's own byte) or fails with a
RecordStoreException that names the store; never another exception, never bytes from
outside a record, never a crash or a hang; a store that fails leaves its files as they
were, and another suite's files are not touched.

    rms_damage_test.py VMRUN CLASSES
"""
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

VMRUN = CLASSES = None
SUITE, OTHER = "0006Vendor0006Damage", "0006Vendor0005Other"
QUOTA = 8000 * 1024 + 118


def run(folder, suite, step, *args):
    env = dict(os.environ, QUOR_APP_FOLDER=folder, QUOR_MIDLET_VENDOR="Vendor", QUOR_MIDLET_NAME=suite)
    done = subprocess.run([VMRUN, "-classpath", CLASSES, "RmsDamage", step] + list(args), env=env, capture_output=True,
                          text=True, timeout=30)
    return done


def read(path):
    with open(path, "rb") as f:
        return f.read()


def name_fields(folder):
    """{store name: (first, end)} of the name characters in the pristine store table."""
    table = read(os.path.join(folder, SUITE + "00"))
    fields = {}
    for at in range(8, len(table), 94):
        length, = struct.unpack(">H", table[at + 22:at + 24])
        fields[table[at + 24:at + 24 + 2 * length].decode("utf-16-be")] = (at + 24, at + 24 + 2 * length)
    return fields


def records_in(folder):
    """{(store name, record id): (offset, length)} of the live records, from the files."""
    table, index = read(os.path.join(folder, SUITE + "00")), read(os.path.join(folder, SUITE + "01"))
    names = {}
    for at in range(8, len(table), 94):
        store_id, = struct.unpack(">i", table[at:at + 4])
        length, = struct.unpack(">H", table[at + 22:at + 24])
        names[store_id] = table[at + 24:at + 24 + 2 * length].decode("utf-16-be")
    found = {}
    for at in range(0, len(index), 16):
        store, record, offset, length = struct.unpack(">iiii", index[at:at + 16])
        if record != -1:
            found[(names[store], record)] = (offset, length)
    return found


class DamagedStoreFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine = tempfile.mkdtemp(prefix="rms_damage_")
        for suite in ("Damage", "Other"):
            done = run(cls.pristine, suite, "fill")
            assert "done" in done.stdout, done.stdout + done.stderr
        cls.expected = cls.check_lines(run(cls.pristine, "Damage", "check"))
        cls.layout = records_in(cls.pristine)
        cls.names = name_fields(cls.pristine)
        cls.work = tempfile.mkdtemp(prefix="rms_damage_case_")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pristine, ignore_errors=True)
        shutil.rmtree(cls.work, ignore_errors=True)

    @staticmethod
    def check_lines(done):
        assert done.returncode == 0 and done.stdout.endswith("done\n"), done.stdout + done.stderr
        return done.stdout.splitlines()[:-1]

    def test_the_pristine_files_give_every_record(self):
        self.assertEqual([line.rsplit(" available=", 1)[0] for line in self.expected if "n=" in line],
                         ["a n=11 next=14", "b n=11 next=14"])
        self.assertEqual(len(self.layout), 22)

    def cases(self):
        """(file, label, offset spoiled or None, mutate(bytes) -> bytes) for every damage of the table."""
        names = {"table": SUITE + "00", "index": SUITE + "01", "data": SUITE + "02", "list": "rms_filelist"}
        rng = random.Random(109)
        for kind, name in names.items():
            size = len(read(os.path.join(self.pristine, name)))
            yield name, kind + " missing", None, lambda b: None
            yield name, kind + " empty", None, lambda b: b""
            noise = bytes(rng.randrange(256) for _ in range(size))
            yield name, kind + " random", None, lambda b, noise=noise: noise
            step = {"table": 3, "index": 5, "data": 11, "list": 4}[kind]
            # Every byte of the first index entry: its store, record id, offset and length.
            for at in sorted(set(range(0, size, step)) | (set(range(16)) if kind == "index" else set())):
                yield name, "%s flip %d" % (kind, at), at, lambda b, at=at: b[:at] + bytes([b[at] ^ 0xFF]) + b[at + 1:]
                yield name, "%s 0xff at %d" % (kind, at), at, lambda b, at=at: b[:at] + b"\xff" + b[at + 1:]
            for at in range(1, size, 2 * step + 1):
                yield name, "%s cut at %d" % (kind, at), None, lambda b, at=at: b[:at]
        yield SUITE + "~j", "journal empty", None, lambda b: b""
        noise = bytes(rng.randrange(256) for _ in range(300))
        yield SUITE + "~j", "journal random", None, lambda b: noise

    def fresh_copy(self):
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.copytree(self.pristine, self.work)

    def test_a_damaged_list_and_a_fifo_at_the_journal_are_named(self):
        def plant_list():
            with open(os.path.join(self.work, "rms_filelist"), "wb") as f:
                f.write(bytes(random.Random(7).randrange(256) for _ in range(81)))
        cases = [(plant_list, "the list of record-store files rms_filelist is damaged"),
                 (lambda: os.mkfifo(os.path.join(self.work, SUITE + "~j")),
                  "the record-store journal %s~j cannot be read" % SUITE)]
        for plant, reason in cases:
            with self.subTest(reason):
                self.fresh_copy()
                plant()
                lines = self.check_lines(run(self.work, "Damage", "check"))
                self.assertIn("a open failed javax.microedition.rms.RecordStoreException: %s; the record store a of "
                              "Damage cannot be opened" % reason, lines)

    def test_a_refused_file_fails_every_open_alike(self):
        # 300 attempts are well past the VM's 64 slots for open files: a file of the suite
        # left open by each failed attempt would end the later ones another way.
        for name in (SUITE + "01", SUITE + "02"):
            with self.subTest(name):
                self.fresh_copy()
                os.remove(os.path.join(self.work, name))
                os.mkdir(os.path.join(self.work, name))
                lines = self.check_lines(run(self.work, "Damage", "reopen", "300"))
                self.assertEqual(lines, ["a reopen 300 javax.microedition.rms.RecordStoreException: the record-store "
                                         "file %s cannot be read; the record store a of Damage cannot be opened" % name])

    def test_every_damage_gives_the_records_or_a_record_store_exception_naming_the_store(self):
        failures = 0
        for name, label, spoiled, mutate in self.cases():
            with self.subTest(label):
                self.fresh_copy()
                path = os.path.join(self.work, name)
                original = read(path) if os.path.exists(path) else b""
                damaged = mutate(original)
                if damaged is None:
                    os.remove(path)
                else:
                    with open(path, "wb") as f:
                        f.write(damaged)
                before = {n: read(os.path.join(self.work, n)) for n in os.listdir(self.work) if n[-2:] in ("00", "01", "02")}
                done = run(self.work, "Damage", "check")
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertTrue(done.stdout.endswith("done\n"), done.stdout + done.stderr)
                failed = self.check_output(done.stdout.splitlines()[:-1], name, spoiled, damaged)
                failures += failed
                if failed and not name.endswith("~j"):
                    self.assertEqual(sorted(n for n in os.listdir(self.work) if n[-2:] in ("00", "01", "02")),
                                     sorted(before), "no file is made beside damaged ones")
                for n in before:
                    if n.startswith(OTHER) or (failed and not name.endswith("~j")):
                        self.assertEqual(read(os.path.join(self.work, n)), before[n], n + " changed")
        print("%d damaged cases refused" % failures)

    def check_output(self, lines, name, spoiled, damaged):
        """Checks one run's lines against the pristine ones; the number of stores refused."""
        refused = 0
        for store in ("a", "b"):
            own = [line for line in lines if line.split(" ", 1)[0] == store]
            expected = [line for line in self.expected if line.split(" ", 1)[0] == store]
            failure = [line for line in own if " failed " in line]
            if failure:
                self.assertRegex(failure[0], r"^%s (open|read) failed javax\.microedition\.rms\.RecordStoreException: "
                                 % store, own)
                self.assertIn("store %s " % store, failure[0])
                refused += 1
                continue
            first, end = self.names[store]
            if name.endswith("00") and spoiled is not None and first <= spoiled < end and own[0].startswith(
                    store + " n=0 next=1 "):
                continue  # a spoiled name is another store's: this one is made anew
            count, next_id = re.match(r"^\S+ n=(\d+) next=(\d+) available=", own[0]).groups()
            want_count, want_next = re.match(r"^\S+ n=(\d+) next=(\d+) available=", expected[0]).groups()
            self.assertEqual(count, want_count, own)
            # A spoiled next-id counter that is higher loses nothing.
            self.assertGreaterEqual(int(next_id), int(want_next), own)
            self.assertLessEqual(int(own[0].rsplit("=", 1)[1]), QUOTA)
            for line, want in zip(own[1:], expected[1:]):
                store_name, record, value = line.split(" ")
                if name.endswith("02") and value != "none":
                    offset, length = self.layout[(store_name, int(record))]
                    want = "%s %s %s" % (store_name, record, damaged[offset:offset + length].hex() or "-")
                self.assertEqual(line, want)
            self.assertTrue(all(line.endswith(" none") for line in own[len(expected):]), own)
        return refused

if __name__ == "__main__":
    VMRUN, CLASSES = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=1)
