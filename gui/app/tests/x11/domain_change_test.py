"""An application installed in one protection domain and then installed again after the
project was set to take another, as a developer following the README may do (offscreen:
read from the console and the shell's output): the second install is refused with status
(17), the line under it says why, and the 910 line says what to do; doing it (removing
the folder it names) lets the install under the new domain run the application.

    domain_change_test.py BIN_DIR JAR TEST_PROJECT

FailingMidlet prints "startApp" when its descriptor asks for no failure. TEST_PROJECT
writes the project: the console log, and the domain every install takes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import x11_emulator

REFUSAL = "###[AMS Install Error](17): Attempted to update MIDlet as other protection domain.\n"
DETAIL = ("    Failing of Quor is installed as Untrusted and this install would make it Trusted (3rd Party); an update "
          "keeps its domain.\n")
STATUS = ("-direct: %s was not installed: 910 Authorization failure. Uninstall Failing first (the manager's Uninstall, "
          "or remove the folder %s, which uninstalls every application), or install it as Untrusted.\n")



def run(emulator, test_project, jad, domain, until):
    """Runs -direct jad with every install taking `domain` until until() holds (60 s at most)."""
    subprocess.run([test_project, emulator.program, "console-log", domain], check=True, timeout=60)
    emulator.start("-direct", jad)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and emulator.process.poll() is None and not until():
        time.sleep(0.3)
    held = until()
    emulator.process.kill()
    emulator.process.wait()
    return held


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    work = os.path.abspath(tempfile.mkdtemp(prefix="domain_change_", dir=os.path.dirname(jar)))
    jad = x11_emulator.write_descriptor(work, jar, "Failing", "Quor", "1.0", "FailingMidlet")
    emulator = x11_emulator.Emulator(bin_dir, x11_emulator.Offscreen(), work)
    failed = True
    try:
        if not run(emulator, test_project, jad, "untrusted", lambda: "startApp\n" in emulator.console()):
            print("the Untrusted install did not run:\n%s\nstderr:\n%s" % (emulator.console(), emulator.stderr()))
            return 1
        started = emulator.console().count("startApp\n")
        applications = os.path.join(emulator.program, "projects", "default", "sapp") + os.sep
        wanted = [REFUSAL + DETAIL, STATUS % (jad, applications)]
        run(emulator, test_project, jad, "trusted", lambda: all(text in emulator.stderr() for text in wanted))
        missing = [text for text in wanted if text not in emulator.stderr()]
        if missing or REFUSAL + DETAIL not in emulator.stdout():
            print("the Trusted install's refusal lacked %r\nstdout:\n%s\nstderr:\n%s"
                  % (missing or [REFUSAL + DETAIL], emulator.stdout(), emulator.stderr()))
            return 1
        if emulator.console().count("startApp\n") != started:
            print("the refused install ran the application:\n" + emulator.console())
            return 1
        shutil.rmtree(applications)  # as the 910 line says
        if not run(emulator, test_project, jad, "trusted",
                   lambda: emulator.console().count("startApp\n") > started):
            print("after removing %s the Trusted install did not run:\n%s\nstderr:\n%s"
                  % (applications, emulator.console(), emulator.stderr()))
            return 1
        print("the refusal of the domain change said what to do, and that let the application run")
        failed = False
        return 0
    finally:
        emulator.close(keep=failed)
        if not failed:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
