#!/usr/bin/env python3
"""A store's size within its quota never decides whether it can be opened or added to:
at vmrun's default heap, 1,000-byte records fill the whole quota (RecordStoreFullException,
never OutOfMemoryError) and the full store opens again at that heap.

    rms_heap_test.py VMRUN CLASSES
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

VMRUN = CLASSES = None
QUOTA = 8000 * 1024 + 118


class FullStoreAtTheDefaultHeap(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rms_heap_")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_step(self, step):
        done = subprocess.run([VMRUN, "-classpath", CLASSES, "RmsFull", step], capture_output=True, text=True,
                              timeout=120, env=dict(os.environ, QUOR_APP_FOLDER=self.folder))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def test_records_fill_the_quota_and_the_full_store_opens_again(self):
        filled = self.run_step("fill")
        self.assertRegex(filled, r"(?m)^after \d+: javax\.microedition\.rms\.RecordStoreFullException$")
        added = int(re.search(r"^after (\d+): javax\.microedition\.rms\.RecordStoreFullException$", filled, re.M)
                    .group(1))
        # Each record takes its 1,000 bytes and a 16-byte index entry; the store's table entry
        # and the header take 102 bytes.
        self.assertEqual(added, (QUOTA - 102) // 1016, filled)
        opened = self.run_step("open")
        self.assertIn("opened with %d, last record %d\n" % (added, (added - 1) % 256 - 256 * ((added - 1) % 256 > 127)),
                      opened)
        self.assertIn("after 0: javax.microedition.rms.RecordStoreFullException\n", opened)
        available = int(re.search(r"^available (\d+) ", opened, re.M).group(1))
        self.assertLessEqual(available, QUOTA)


if __name__ == "__main__":
    VMRUN, CLASSES = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=1)
