#!/usr/bin/env python3
"""An address-book entry that an application adds answers, from then on, the id it was
stored under: its line in the address file. In the emulator program (offscreen, installed
with -direct as an extended application in the Trusted third-party domain, every option
pack on), over an address file whose second line is empty: the entry that takes the
first free id lands on line 2, the one that asks for id 7 on line 7, and both answer that
line's number, as the book lists them.

    address_id_test.py BIN_DIR JAR X11_DIR

JAR holds AddressIdMidlet; X11_DIR holds x11_emulator.py, which runs the program.
"""
import os
import re
import shutil
import sys
import tempfile
import unittest

BIN = JAR = None
x11_emulator = None
ADDRESSES = (b"Taro,\xC0\xDB\xB3,03-1111-2222,,,taro@example.jp,,,,,,,,1,0\r\n"
             b"\r\n"
             b"Hanako,\xCA\xC5\xBA,0322223333,,,hanako@example.jp,,,,,,,,2,0\r\n")


class AddressIds(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="address_id_")
        self.emulator = x11_emulator.Emulator(BIN, x11_emulator.Offscreen(), self.work)
        self.emulator.use_test_project(os.path.join(BIN, "tests", "quor_test_project"), "all-packs", "trusted")
        self.address_file = os.path.join(self.emulator.program, "resource", "mail", "address.csv")
        os.makedirs(os.path.dirname(self.address_file), exist_ok=True)
        with open(self.address_file, "wb") as f:
            f.write(ADDRESSES)

    def tearDown(self):
        self.emulator.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def test_an_added_entry_answers_its_line_in_the_address_file(self):
        jad = x11_emulator.write_descriptor(self.work, JAR, "AddressId", "Quor", "1.0", "AddressIdMidlet",
                                            "MIDqlet-API: NXCL\n")
        self.emulator.start("-direct", jad)
        self.assertTrue(self.emulator.wait_log("done", 120), self.emulator.log() + self.emulator.stderr())
        log = self.emulator.log()
        self.assertNotIn("failed", log)
        ids = {name: int(value) for name, value in re.findall(r"^added (\w+) (-?\d+)\r?$", log, re.M)}
        listed = {name: int(value) for name, value in re.findall(r"^listed (\w+) (-?\d+)\r?$", log, re.M)}
        self.assertEqual(ids, {"Saburo": 2, "Shiro": 7}, log)
        self.assertEqual(listed, {"Taro": 1, "Saburo": 2, "Hanako": 3, "Shiro": 7}, log)
        self.emulator.kill()
        with open(self.address_file, "rb") as f:
            lines = f.read().split(b"\r\n")
        for name, line in ids.items():
            self.assertEqual(lines[line - 1].split(b",")[0].strip(b'"'), name.encode(), (line, lines))


if __name__ == "__main__":
    BIN, JAR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.path.insert(0, os.path.abspath(sys.argv[3]))
    import x11_emulator  # noqa: E402
    unittest.main(argv=sys.argv[:1], verbosity=2)
