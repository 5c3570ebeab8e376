"""quor_emulator -direct with a descriptor named by a path relative to the folder the
user started in: the application runs; a descriptor that cannot be read is named on
stderr and on the console with the reason; a name that is no descriptor (a JAR, ".JAD") is named on stderr
with why it was not taken, and the file dialog asks for the descriptor instead of the
bundled application running.

    direct_path_test.py BIN_DIR JAR TEST_PROJECT

The application is HeldKeyMidlet, whose screen is blue once it runs. TEST_PROJECT turns
the console log on where the console is read.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import x11_emulator

BLUE = x11_emulator.BLUE


def runs_from_relative_path(bin_dir, jar, work):
    start = os.path.join(work, "start")
    os.makedirs(os.path.join(start, "rel"))
    shutil.copy(jar, os.path.join(start, "rel", "held.jar"))
    with open(os.path.join(start, "rel", "held.jad"), "w") as f:
        f.write("MIDlet-Name: HeldKey\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\nMIDlet-Jar-URL: held.jar\n"
                "MIDlet-Jar-Size: %d\nMIDlet-1: HeldKey, , HeldKeyMidlet\n%s"
                % (os.path.getsize(jar), x11_emulator.PROFILE_ATTRIBUTES))
    screen = x11_emulator.Screen()
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    try:
        emulator.start("-direct", "rel/held.jad", cwd=start)
        if not emulator.answer_install_domain() or not emulator.wait_for_colour(BLUE, 60):
            print("-direct rel/held.jad did not run the application\nstdout:\n%s\nstderr:\n%s"
                  % (emulator.stdout(), emulator.stderr()))
            return False
        return True
    finally:
        emulator.close()
        screen.close()


def names_an_unreadable_descriptor(bin_dir, work, test_project):
    start = os.path.join(work, "start")
    screen = x11_emulator.Screen()
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    expected = "-direct: the descriptor %s cannot be read: No such file or directory\n" % os.path.join(
        start, "rel", "missing.jad")
    try:
        emulator.use_test_project(test_project)
        emulator.start("-direct", "rel/missing.jad", cwd=start)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not (expected in emulator.stderr() and expected in emulator.console()):
            time.sleep(0.3)
        for where, text in (("stderr", emulator.stderr()), ("the console", emulator.console())):
            if expected not in text:
                print("%s did not say %r:\n%s" % (where, expected, text))
                return False
        return True
    finally:
        emulator.close()
        screen.close()


DIALOG = "^インストールするK!アプリを選択$"


def asks_for_a_descriptor(bin_dir, work, argument):
    start = os.path.join(work, "start")
    screen = x11_emulator.Screen()
    emulator = x11_emulator.Emulator(bin_dir, screen, work)
    expected = ("-direct takes a .jad descriptor whose MIDlet-Jar-URL names the JAR; %s is not one" % argument)
    try:
        emulator.start("-direct", argument, cwd=start)
        deadline = time.monotonic() + 60
        asked = False
        while time.monotonic() < deadline and not asked and emulator.process.poll() is None:
            asked = bool(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", DIALOG], env=screen.env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=20).stdout.split())
            time.sleep(0.3)
        if not asked:
            print("-direct %s did not ask for a descriptor\nstdout:\n%s\nstderr:\n%s"
                  % (argument, emulator.stdout(), emulator.stderr()))
            return False
        if expected not in emulator.stderr():
            print("-direct %s: stderr did not say %r:\n%s" % (argument, expected, emulator.stderr()))
            return False
        return True
    finally:
        emulator.close()
        screen.close()


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    x11_emulator.require_tools()
    work = os.path.abspath(tempfile.mkdtemp(prefix="direct_path_", dir=os.path.dirname(jar)))
    ok = (runs_from_relative_path(bin_dir, jar, work) and names_an_unreadable_descriptor(bin_dir, work, test_project)
          and asks_for_a_descriptor(bin_dir, work, "rel/held.jar") and asks_for_a_descriptor(bin_dir, work, "my.JAD"))
    if ok:
        shutil.rmtree(work, ignore_errors=True)
        print("-direct takes a relative path from the start folder, names an unreadable one and asks for a "
              "descriptor in place of any other name")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
