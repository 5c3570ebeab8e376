"""What a project without an option pack gives an application, as a developer runs it
(offscreen: read from the console): a connection of a pack's API ("sms:", "btspp:",
"obex:", "camera:" and the others) fails at once with ConnectionNotFoundException and asks
no permission question; Class.forName of a class that only implements the platform answers
ClassNotFoundException; the Location API is missing (NoClassDefFoundError), and the
console says what turns it on, which then does.

    option_pack_test.py BIN_DIR JAR TEST_PROJECT

OptionPackMidlet prints what Connector.open("sms://...") and loading the Location API
gave it. TEST_PROJECT writes the project: the console log, the Untrusted domain for
every install (whose messaging permission would be a question) and, in the later runs,
the Location API option.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import x11_emulator

SCHEMES = ["sms", "cbs", "btspp", "btl2cap", "btgoep", "obex", "camera", "vvideo", "barcode", "television", "file",
           "phoneto", "url", "urls", "quorsipmsg"]
ABSENT = ["%s: javax.microedition.io.ConnectionNotFoundException\n" % scheme for scheme in SCHEMES] + [
    "internal: java.lang.ClassNotFoundException\n"]
ALERT = "Cannot use class javax/microedition/location/LocationProvider: the project's handset does not have it (%s)"
RUNS = [
    ([], "location: java.lang.NoClassDefFoundError\n",
     ALERT % "location needs its pack on and ExecutionMode=OperatorDomain under [SDK] in quor_emulator.ini beside "
             "the program"),
    (["location"], "location: java.lang.NoClassDefFoundError\n",
     ALERT % "location needs ExecutionMode=OperatorDomain under [SDK] in quor_emulator.ini beside the program"),
    (["location", "ini"], "location: present", None),
]



def run(bin_dir, jad, test_project, work, settings, location, alert):
    emulator = x11_emulator.Emulator(bin_dir, x11_emulator.Offscreen(), work)
    try:
        project = [s for s in settings if s != "ini"]
        subprocess.run([test_project, emulator.program, "console-log", "untrusted"] + project, check=True, timeout=60)
        if "ini" in settings:
            with open(os.path.join(emulator.program, "quor_emulator.ini"), "w") as f:
                f.write("[SDK]\nExecutionMode=OperatorDomain\n")
        emulator.start("-direct", jad)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and "location: " not in emulator.console():
            if emulator.process.poll() is not None:
                break
            time.sleep(0.3)
        time.sleep(0.5)
        log = emulator.console()
        wanted = ABSENT + [location] + ([alert] if alert else [])
        missing = [text for text in wanted if text not in log]
        if missing:
            return "with %s: the console lacks %r:\n%s\nstderr:\n%s" % (settings or "no option", missing, log,
                                                                        emulator.stderr())
        return None
    finally:
        emulator.close()


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    work = os.path.abspath(tempfile.mkdtemp(prefix="option_pack_", dir=os.path.dirname(jar)))
    jad = x11_emulator.write_descriptor(work, jar, "OptionPack", "Quor", "1.0", "OptionPackMidlet")
    for settings, location, alert in RUNS:
        problem = run(bin_dir, jad, test_project, work, settings, location, alert)
        if problem:
            print(problem)
            return 1
    shutil.rmtree(work, ignore_errors=True)
    print("the connections of packs that are off failed at once; the console named what turns location on, and it did")
    return 0


if __name__ == "__main__":
    sys.exit(main())
