#!/usr/bin/env python3
"""The landmark store's refusals as an application meets them in the emulator program
(offscreen, in the operator-domain mode, installed with -direct as an extended application,
every option pack on): a landmark with an empty name
is refused by addLandmark and updateLandmark, and each IllegalArgumentException names the
field at fault and the rule it broke; the landmark file keeps only the landmark kept.

    landmark_refusal_test.py BIN_DIR JAR X11_DIR

JAR holds LandmarkRefusalMidlet; X11_DIR holds x11_emulator.py, which runs the program.
"""
import os
import shutil
import sys
import tempfile
import unittest

BIN = JAR = None
x11_emulator = None
SHIFT_JIS_ONLY = ", which is not a Shift_JIS character (the landmark store keeps Shift_JIS characters only)"
REFUSED = "IllegalArgumentException "
EXPECTED = [
    ("add empty name", REFUSED + "the name is empty (a landmark needs a name)"),
    ("add long name", REFUSED + "the name has 41 characters, more than the 40 the landmark store keeps"),
    ("add long description", REFUSED + "the description has 65 characters, more than the 64 the landmark store keeps"),
    ("add euro street", REFUSED + "the street (AddressInfo.STREET) holds U+20AC at character 2" + SHIFT_JIS_ONLY),
    ("add long postal code",
     REFUSED + "the postal code (AddressInfo.POSTAL_CODE) has 11 characters, more than the 10 the landmark store keeps"),
    ("add hangul phone number",
     REFUSED + "the phone number (AddressInfo.PHONE_NUMBER) holds U+D55C at character 3" + SHIFT_JIS_ONLY),
    ("add kept", "kept"),
    ("update empty name", REFUSED + "the name is empty (a landmark needs a name)"),
    ("update long city", REFUSED + "the city (AddressInfo.CITY) has 41 characters, more than the 40 the landmark store keeps"),
    ("update kept", "kept"),
]


class LandmarkRefusals(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="landmark_refusal_")
        self.emulator = x11_emulator.Emulator(BIN, x11_emulator.Offscreen(), self.work)
        self.emulator.use_test_project(os.path.join(BIN, "tests", "quor_test_project"), "all-packs")
        # The location API is the operator domain's.
        with open(os.path.join(self.emulator.program, "quor_emulator.ini"), "w") as ini:
            ini.write("[SDK]\nExecutionMode=OperatorDomain\n")

    def tearDown(self):
        self.emulator.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def test_each_refusal_names_the_field_and_the_rule_and_an_empty_name_is_refused(self):
        jad = x11_emulator.write_descriptor(self.work, JAR, "LandmarkRefusal", "Quor", "1.0", "LandmarkRefusalMidlet",
                                           "MIDqlet-API: NXCL\n")  # the location API is the extended kind's
        self.emulator.start("-direct", jad)
        self.assertTrue(self.emulator.wait_log("done", 120), self.emulator.log() + self.emulator.stderr())
        lines = self.emulator.log().replace("\r\n", "\n").split("\n")
        answers = dict(line.split(": ", 1) for line in lines if line.startswith(("add ", "update ")) and ": " in line)
        for what, answer in EXPECTED:
            self.assertEqual(answers.get(what), answer, what + "\n" + self.emulator.log())
        self.assertIn("landmarks 1", lines, self.emulator.log())
        self.emulator.kill()
        found = [os.path.join(folder, "landmark.csv") for folder, _, files in os.walk(self.emulator.program)
                 if "landmark.csv" in files]
        self.assertEqual(len(found), 1, found)  # in the program's resource folder
        with open(found[0], "rb") as f:
            rows = [row for row in f.read().split(b"\r\n") if row]
        self.assertEqual(len(rows), 1, rows)
        self.assertTrue(rows[0].startswith(b'"Station","central",'), rows)


if __name__ == "__main__":
    BIN, JAR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.path.insert(0, os.path.abspath(sys.argv[3]))
    import x11_emulator  # noqa: E402
    unittest.main(argv=sys.argv[:1], verbosity=2)
