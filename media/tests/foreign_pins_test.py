#!/usr/bin/env python3
"""An application's call never releases a pin that the library made: the program pins an
array through the library's holder and then calls the public media natives that unpin,
compiled as an application built against an older library whose MediaBuffer still showed
its natives. The library's pin must hold through every call.

Usage: foreign_pins_test.py VMRUN CLASSES_JAR ECJ... --jar JAR...  (each tool's command with its arguments)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
VMRUN = CLASSES_JAR = ECJ = JAR = None


class ForeignPins(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="foreign_pins_")
        older, classes = os.path.join(cls.folder, "older"), os.path.join(cls.folder, "classes")
        compile_ = ECJ + ["-source", "1.3", "-target", "cldc1.1", "-nowarn"]
        subprocess.run(compile_ + ["-bootclasspath", CLASSES_JAR, "-d", older,
                                   os.path.join(HERE, "pins", "older_library", "com", "ombrel", "media", "core",
                                                "MediaBuffer.java")], check=True, timeout=120)
        subprocess.run(compile_ + ["-bootclasspath", older + os.pathsep + CLASSES_JAR, "-d", classes,
                                   os.path.join(HERE, "pins", "ForeignPins.java")], check=True, timeout=120)
        cls.jar = os.path.join(cls.folder, "pins.jar")
        subprocess.run(JAR + ["cf", cls.jar, "-C", classes, "ForeignPins.class"], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def run_program(self, native):
        return subprocess.run([VMRUN, "-jar", self.jar, "ForeignPins", native], capture_output=True, text=True,
                              timeout=60, cwd=self.folder)

    def test_the_media_buffer_natives_are_not_the_applications_to_call(self):
        result = self.run_program("buffer")
        self.assertIn("java/lang/NoSuchMethodError: No such method nativeUnlock.([B)V", result.stdout)
        self.assertNotIn("still pinned", result.stdout)

    def test_the_record_natives_release_only_the_pins_they_made(self):
        result = self.run_program("record")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual([line for line in result.stdout.splitlines() if not line.startswith(("ERROR:", "WARNING:"))],
                         ["returned", "still pinned true", "holder released its pin true"])


if __name__ == "__main__":
    VMRUN, CLASSES_JAR = sys.argv[1:3]
    tools = sys.argv[3:]
    ECJ, JAR = tools[:tools.index("--jar")], tools[tools.index("--jar") + 1:]
    del sys.argv[1:]
    unittest.main()
