"""An application installed in one protection domain and then installed again after the
project was set to take another, as a developer following the README may do (offscreen:
read from the console and the shell's output): the second install is refused with status
(17), the line under it says why, and the 910 line, on stderr and on the console, says what
to do; doing it (removing
the folder it names) lets the install under the new domain run the application.

    domain_change_test.py BIN_DIR JAR TEST_PROJECT

FailingMidlet prints "startApp" when its descriptor asks for no failure. TEST_PROJECT
writes the project: the console log, and the domain every install takes.
"""
import functools
import os
import shutil
import sys
import time

import x11_emulator

REFUSAL = "###[AMS Install Error](17): Attempted to update MIDlet as other protection domain.\n"
DETAIL = ("    Failing of Quor is installed as Untrusted and this install would make it Trusted (3rd Party); an update "
          "keeps its domain.\n")
STATUS = ("-direct: %s was not installed: 910 Authorization failure. Uninstall Failing first (the manager's Uninstall, "
          "or remove the folder %s, which uninstalls every application), or install it as Untrusted.\n")



def run(emulator, test_project, jad, domain, until):
    """Runs -direct jad with every install taking `domain` until until() holds (60 s at most)."""
    emulator.use_test_project(test_project, domain=domain)
    emulator.start("-direct", jad)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and emulator.process.poll() is None and not until():
        time.sleep(0.3)
    held = until()
    emulator.kill()
    return held


def check(jar, test_project, work, screen, emulator):
    jad = x11_emulator.write_descriptor(work, jar, "Failing", "Quor", "1.0", "FailingMidlet")
    if not run(emulator, test_project, jad, "untrusted", lambda: "startApp\n" in emulator.console()):
        return "the Untrusted install did not run:\n%s\nstderr:\n%s" % (emulator.console(), emulator.stderr())
    started = emulator.console().count("startApp\n")
    applications = os.path.join(emulator.program, "projects", "default", "sapp") + os.sep
    wanted = [REFUSAL + DETAIL, STATUS % (jad, applications)]
    run(emulator, test_project, jad, "trusted", lambda: all(text in emulator.stderr() for text in wanted))
    missing = [text for text in wanted if text not in emulator.stderr()]
    if missing or REFUSAL + DETAIL not in emulator.stdout():
        return "the Trusted install's refusal lacked %r\nstdout:\n%s\nstderr:\n%s" % (
            missing or [REFUSAL + DETAIL], emulator.stdout(), emulator.stderr())
    if wanted[1] not in emulator.console():
        return "the console did not say %r:\n%s" % (wanted[1], emulator.console())
    if emulator.console().count("startApp\n") != started:
        return "the refused install ran the application:\n" + emulator.console()
    shutil.rmtree(applications)  # as the 910 line says
    if not run(emulator, test_project, jad, "trusted", lambda: emulator.console().count("startApp\n") > started):
        return "after removing %s the Trusted install did not run:\n%s\nstderr:\n%s" % (
            applications, emulator.console(), emulator.stderr())
    return None


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    return x11_emulator.run_session(
        bin_dir, os.path.dirname(jar), "domain_change_", functools.partial(check, jar, test_project),
        "the refusal of the domain change said what to do, and that let the application run",
        screen=x11_emulator.Offscreen)


if __name__ == "__main__":
    sys.exit(main())
