"""An Untrusted standard MIDlet hands the maker's natives ints that name nothing they
take (a pitch control's handle of 0, a forged image for a button, the toolkit's graphics
handle as a media handler): each call is refused with IllegalArgumentException, and the
emulator lives on through them.

    forged_handles_test.py BIN_DIR JAR

ForgedHandlesMidlet turns the screen green when all three were refused, red otherwise.
"""
import functools
import os
import sys
import time

import x11_emulator


def check(jar, work, screen, emulator):
    emulator.start("-direct", x11_emulator.write_descriptor(work, jar, "ForgedHandles", "Quor", "1.0",
                                                            "ForgedHandlesMidlet"))
    if not emulator.answer_install_domain():
        return "no install question came"
    if not emulator.wait_for_colour(x11_emulator.BLUE, 90):
        return "the MIDlet's screen never showed"
    verdict = emulator.wait_for_verdict(30)
    if emulator.process.poll() is not None:
        return "the emulator ended (exit status %d)" % emulator.process.returncode
    if not verdict:
        return "%s; the screen is in %s" % ("a call was not refused" if verdict is False else "no verdict",
                                            emulator.shot)
    time.sleep(1)
    if emulator.process.poll() is not None:
        return "the emulator ended after the verdict (exit status %d)" % emulator.process.returncode
    return None


def check_with_output(jar, work, screen, emulator):
    failure = check(jar, work, screen, emulator)
    if failure:
        return "%s\nstdout:\n%s\nstderr:\n%s" % (failure, emulator.stdout()[-3000:], emulator.stderr()[-3000:])
    return None


def main():
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "forged_handles_", functools.partial(check_with_output, jar),
        "each forged handle was refused with IllegalArgumentException and the emulator lived on")


if __name__ == "__main__":
    sys.exit(main())
