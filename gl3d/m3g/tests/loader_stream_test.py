#!/usr/bin/env python3
"""The M3G loader reading by name under vmrun: over HTTP from Python's stock server on
loopback, many more times than the handset has connections (each load must close its
own), with a missing file refused by its status; files of about 135 KB, from the
class path and over HTTP, plain and compressed, in vmrun's default heap of 256 KB; and
servers whose section never ends, which each load leaves at the bound of what one load may
make outside the heap, with the process's memory the same after one load as after many.

usage: loader_stream_test.py VMRUN CLASSES
"""
import http.server
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loader_files  # noqa: E402
from m3g_milestone import IDENTIFIER, chunk, header, node, object3d, section, u8, u32  # noqa: E402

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

    def jar(self):
        """The classes and files in an archive (deflated), as an application's resources come."""
        path = os.path.join(self.work, "loads.jar")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            for folder, _, names in os.walk(self.classes):
                for name in names:
                    full = os.path.join(folder, name)
                    archive.write(full, os.path.relpath(full, self.classes))
        return path

    def test_a_compressed_section_of_half_the_default_heap_needs_only_its_two_buffers(self):
        inflated = len(loader_files.REAL_OBJECTS)
        self.assertGreater(len(loader_files.files("")["real_z.m3g"]), 128 * 1024)
        self.assertGreater(inflated, 200 * 1024)
        images = 9
        expected = "%d " % images + " ".join("Texture2D:%d" % (2 + images + i) for i in range(images))
        jar = self.jar()
        # The stored and the inflated bytes, 135 KB and 205 KB, with room for the objects'
        # Java side: over HTTP and from the archive alike.
        for name in ["/real_z.m3g", self.server.origin + "/real_z.m3g"]:
            with self.subTest(name=name):
                run = subprocess.run([VMRUN, "-jar", jar, "-heapsize", HEAP_FOR_TWO_BUFFERS, "M3gLoads", "names",
                                      name], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
                out = run.stdout.decode("utf-8", "replace")
                self.assertIn("%s: %s\n" % (name, expected), out)
        # In the default heap the inflated buffer finds no room, and the message names it.
        name = self.server.origin + "/real_z.m3g"
        self.assertIn("%s: java.io.IOException: no room in the heap for the inflated section of %d bytes"
                      % (name, inflated), self.run_loads("names", name))


# The smallest heap that holds real_z.m3g's stored and inflated section and its objects.
HEAP_FOR_TWO_BUFFERS = "420k"

# What one load may make outside the Java heap, as the loader's message names it.
BOUND_MESSAGE = "java.io.IOException: the objects of one load may take at most 16777216 bytes outside the heap"
CLAIM = 0x7FFFFFF0


def endless_section(objects, claim):
    """A header section, then an uncompressed section that claims claim bytes and holds
    the objects again and again, for ever."""
    yield IDENTIFIER + section(header()) + u8(0) + u32(claim) + u32(claim - 13)
    while True:
        yield objects


class EndlessServer:
    """An HTTP server on loopback whose files never end: /groups.m3g sends Groups without
    a length, in a section that claims CLAIM bytes; /images.m3g claims the largest length in
    its Content-Length, and a section that fits it, and sends mutable images of 512 x 512
    RGBA, which a chunk of a few bytes makes a megabyte each."""

    FILES = {
        "/groups.m3g": (None, CLAIM, b"".join(chunk(9, object3d(2 + i) + node() + u32(0)) for i in range(64))),
        "/images.m3g": (0x7FFFFFFF, 0x7FFFFF00, chunk(10, object3d(2) + u8(100) + u8(1) + u32(512) + u32(512))),
    }

    def __init__(self):
        files = self.FILES

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                length, claim, objects = files[self.path]
                self.send_response(200)
                self.send_header("Content-Type", "application/m3g")
                if length is not None:
                    self.send_header("Content-Length", str(length))
                self.end_headers()
                try:
                    for piece in endless_section(objects, claim):
                        self.wfile.write(piece)
                except OSError:
                    pass  # the client is gone

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# The kernel counts into a process's peak resident size that of the process it was forked
# from when it started another program, so a run forked from this test (numpy makes it
# larger than vmrun) would report the test's size. The run is forked instead from an
# interpreter that loads nothing, which reaps it and prints, as the output's last line,
# its peak and its own resident size, below which a peak cannot be told.
MEASURED_RUN = """
import os, sys
with open("/proc/self/status") as status:
    floor = [int(field.split()[1]) for field in status if field.startswith("VmHWM:")][0]
pid = os.posix_spawn(sys.argv[1], sys.argv[1:], os.environ)
_, exit_status, usage = os.wait4(pid, 0)
print("peak %d KB, floor %d KB" % (usage.ru_maxrss, floor))
sys.exit(os.waitstatus_to_exitcode(exit_status))
"""


def peak_rss_kb(command, timeout=120):
    """The output of an M3gLoads run and the largest resident size in KB its process ever
    had (its high-water mark), as the kernel reports it once the process is reaped, so that
    nothing races the process's end."""
    process = subprocess.Popen([sys.executable, "-S", "-c", MEASURED_RUN] + command, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True)
    killer = threading.Timer(timeout, os.killpg, (process.pid, signal.SIGKILL))
    killer.start()
    try:
        out = process.stdout.read().decode("utf-8", "replace")
        process.wait()
    finally:
        killer.cancel()
        process.stdout.close()
    found = re.search(r"peak (\d+) KB, floor (\d+) KB\n$", out)
    assert found, "the measured run ended without its peak:\n" + out
    peak, floor = int(found.group(1)), int(found.group(2))
    assert peak > floor, "vmrun's peak, %d KB, is not above its spawner's size, %d KB" % (peak, floor)
    return out[:found.start()], peak


class EndlessStreams(unittest.TestCase):
    def setUp(self):
        self.server = EndlessServer()

    def tearDown(self):
        self.server.close()

    def test_a_section_without_end_stops_at_the_bound_and_memory_stays_flat(self):
        for name in EndlessServer.FILES:
            with self.subTest(name=name):
                url = self.server.origin + name
                peaks = []
                for times in (1, 6):
                    out, peak = peak_rss_kb([VMRUN, "-heapsize", "2m", "-classpath", CLASSES, "M3gLoads", "names"]
                                            + [url] * times)
                    self.assertIn("DONE\n", out, "every load ended")
                    self.assertEqual(out.count("%s: %s\n" % (url, BOUND_MESSAGE)), times, out)
                    peaks.append(peak)
                # Five more loads at the bound: the engine's objects of each are freed.
                self.assertLess(peaks[1] - peaks[0], 8 * 1024, "KB of resident memory, after 1 and 6 loads: %s" % peaks)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
