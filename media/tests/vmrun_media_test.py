#!/usr/bin/env python3
"""Media programs on vmrun, as an application meets the media API: each program (a main
class of the programs' jar) prints what it saw, and the cases here check those lines.

Usage: vmrun_media_test.py VMRUN JAR
"""
import subprocess
import sys
import unittest

VMRUN = JAR = None


def run(main_class, *args, heap="1m", timeout=60):
    """The lines a program prints; the run must end by itself within `timeout` seconds."""
    result = subprocess.run([VMRUN, "-jar", JAR, "-heapsize", heap, main_class, *args],
                            capture_output=True, text=True, timeout=timeout)
    return result.stdout.splitlines()


class PlayerPools(unittest.TestCase):
    """Each close frees its native player at once: no pool runs out in a loop of players
    created and closed in a 1 MB heap without a collection."""

    def test_every_family_survives_many_players_created_and_closed(self):
        for family in ("wav", "midi", "smaf", "mng", "tone", "midi-device"):
            with self.subTest(family=family):
                self.assertEqual(run("PlayerPools", family), [family + " 100"])

    def test_an_exhausted_pool_says_so(self):
        lines = run("PlayerPools", "kept")
        self.assertEqual(len(lines), 1)
        self.assertRegex(lines[0], r"^kept \d+: javax.microedition.media.MediaException: the sound device refused the "
                                   r"content: its playing slots may all be held by prefetched players \(deallocate or "
                                   r"close the players that are done\)$")


class PlayerEvents(unittest.TestCase):
    """What a player's listener hears, as MMAPI has it."""

    def test_muting_leaves_the_level_that_control_and_event_report(self):
        self.assertEqual(run("PlayerEvents", "volume"),
                         ["muted true level 40", "unmuted level 40", "heard volumeChanged(40) volumeChanged(40)"])

    def test_each_loop_of_a_player_starts_and_ends_once(self):
        for resource, mime, pass_micros in (("/short.mid", "audio/midi", 200000),
                                            ("/four_colours.mng", "video/mng", 800000)):
            with self.subTest(resource=resource):
                one_pass = " started(0) endOfMedia(%d)" % pass_micros
                self.assertEqual(run("PlayerEvents", "loops", resource, mime), ["heard" + one_pass * 3 + " closed"])


if __name__ == "__main__":
    VMRUN, JAR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
