#!/usr/bin/env python3
"""The M3G loader reading by name under vmrun: over HTTP from Python's stock server on
loopback, many more times than the handset has connections (each load must close its
own), with a missing file refused by its status; and files of about 135 KB, from the
class path and over HTTP, plain and compressed, in vmrun's default heap of 256 KB.

usage: loader_stream_test.py VMRUN CLASSES
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loader_files  # noqa: E402

VMRUN, CLASSES = sys.argv[1:3]
# Well past the three sockets a handset has at a time.
TIMES = 12
GROUP = "1 Group:2[]"
OUTER = "1 Group:3[Group:2[]]"
IMAGES = len(loader_files.BIG_IMAGES)
BIG = "%d " % IMAGES + " ".join("Texture2D:%d" % (2 + IMAGES + i) for i in range(IMAGES))


class LoaderStreams(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="m3g_loader_stream_")
        self.classes = os.path.join(self.work, "classes")
        shutil.copytree(CLASSES, self.classes)
        self.server = loader_files.Server(os.path.join(self.work, "served"))
        loader_files.write(self.classes, self.server.origin)

    def tearDown(self):
        self.server.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def run_loads(self, *args):
        """M3gLoads's lines, in vmrun's default heap."""
        run = subprocess.run([VMRUN, "-classpath", self.classes, "M3gLoads"] + list(args), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=120)
        out = run.stdout.decode("utf-8", "replace")
        self.assertEqual(run.returncode, 0, out)
        self.assertIn("DONE\n", out)
        return out.splitlines()

    def test_many_loads_over_http_each_close_their_connection(self):
        origin = self.server.origin
        lines = self.run_loads("http", origin, str(TIMES))
        self.assertIn("%s/group.m3g: %d of %d loads gave %s" % (origin, TIMES, TIMES, GROUP), lines)
        # The external reference inside the file is loaded, and closed, the same way.
        self.assertIn("%s/outer.m3g: %d of %d loads gave %s" % (origin, TIMES, TIMES, OUTER), lines)
        # A connection of the application's own still opens after all of them.
        size = len(loader_files.files(origin)["group.m3g"])
        self.assertIn("plain: 200 %d bytes" % size, lines)

    def test_a_missing_file_is_refused_with_its_status(self):
        origin = self.server.origin
        lines = self.run_loads("http", origin, "1")
        missing = [line for line in lines if line.startswith(origin + "/missing.m3g: ")]
        self.assertEqual(missing, ["%s/missing.m3g: java.io.IOException: HTTP 404 File not found: %s/missing.m3g"
                                   % (origin, origin)], lines)

    def test_files_of_half_the_heap_load_in_the_default_heap(self):
        names = ["/big.m3g", "/big_z.m3g", self.server.origin + "/big.m3g", self.server.origin + "/big_z.m3g"]
        self.assertGreater(len(loader_files.files("")["big.m3g"]), 135000)
        for name in names:
            # Each in a heap of its own: a load in a heap that earlier loads left behind
            # meets that heap's fragments.
            self.assertIn("%s: %s" % (name, BIG), self.run_loads("names", name))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
