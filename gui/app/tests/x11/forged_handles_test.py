"""An Untrusted standard MIDlet hands the maker's natives ints that name nothing they
take (a pitch control's handle of 0, a forged image for a button, the toolkit's graphics
handle as a media handler): each call is refused with IllegalArgumentException, and the
emulator lives on through them.

    forged_handles_test.py BIN_DIR JAR

ForgedHandlesMidlet turns the screen green when all three were refused, red otherwise.
"""
import os
import shutil
import sys
import tempfile
import time

import x11_emulator


def check(emulator, jad):
    emulator.start("-direct", jad)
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


def main():
    bin_dir, jar = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    x11_emulator.require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix="forged_handles_", dir=os.path.dirname(jar)))
    jad = x11_emulator.write_descriptor(work, jar, "ForgedHandles", "Quor", "1.0", "ForgedHandlesMidlet")
    screen = x11_emulator.Screen()
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    failure = "not run"
    try:
        failure = check(emulator, jad)
        if failure:
            print("%s\nstdout:\n%s\nstderr:\n%s" % (failure, emulator.stdout()[-3000:], emulator.stderr()[-3000:]))
    finally:
        emulator.close(keep=bool(failure))
        screen.close()
    if failure:
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("each forged handle was refused with IllegalArgumentException and the emulator lived on")
    return 0


if __name__ == "__main__":
    sys.exit(main())
