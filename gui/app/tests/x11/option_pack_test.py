"""What a project without an option pack gives an application, as a developer runs it
(offscreen: read from the console): a connection of a pack's API ("sms:", "btspp:",
"obex:", "camera:" and the others) fails at once with ConnectionNotFoundException and asks
no permission question, a messaging one with a message that says which pack to switch on; Class.forName of a class that only implements the platform answers
ClassNotFoundException; the Location API is missing (NoClassDefFoundError), and the
console says what turns it on, which then does.

    option_pack_test.py BIN_DIR JAR TEST_PROJECT

OptionPackMidlet prints what Connector.open("sms://...") and loading the Location API
gave it. TEST_PROJECT writes the project: the console log, the Untrusted domain for
every install (whose messaging permission would be a question) and, in the later runs,
the Location API option.
"""
import functools
import os
import sys
import time

import x11_emulator

SCHEMES = ["sms", "cbs", "btspp", "btl2cap", "btgoep", "obex", "camera", "vvideo", "barcode", "television", "file",
           "phoneto", "url", "urls", "quorsipmsg"]
ABSENT = ["%s: javax.microedition.io.ConnectionNotFoundException\n" % scheme for scheme in SCHEMES] + [
    "internal: java.lang.ClassNotFoundException\n"] + [
    "%s message: The requested protocol does not exist %s: the project's handset has the messaging pack off: switch "
    "WMA1.1 (JSR120) on in its handset settings (the QUOR options page) and run the application again\n" % (scheme, url)
    for scheme, url in (("sms", "sms://+5550100:5000"), ("cbs", "cbs://:5000"))]
ALERT = "Cannot use class javax/microedition/location/LocationProvider: the project's handset does not have it (%s)"
RUNS = [
    ([], "location: java.lang.NoClassDefFoundError\n",
     ALERT % "location needs its pack on and ExecutionMode=OperatorDomain under [SDK] in quor_emulator.ini beside "
             "the program"),
    (["location"], "location: java.lang.NoClassDefFoundError\n",
     ALERT % "location needs ExecutionMode=OperatorDomain under [SDK] in quor_emulator.ini beside the program"),
    (["location", "ini"], "location: present", None),
]


def run(jar, test_project, settings, location, alert, work, screen, emulator):
    jad = x11_emulator.write_descriptor(work, jar, "OptionPack", "Quor", "1.0", "OptionPackMidlet")
    emulator.use_test_project(test_project, *[s for s in settings if s != "ini"])
    if "ini" in settings:
        with open(os.path.join(emulator.program, "quor_emulator.ini"), "w") as f:
            f.write("[SDK]\nExecutionMode=OperatorDomain\n")
    emulator.start("-direct", jad)
    emulator.wait_log("location: ", 60)
    time.sleep(0.5)
    log = emulator.console()
    wanted = ABSENT + [location] + ([alert] if alert else [])
    missing = [text for text in wanted if text not in log]
    if missing:
        return "with %s: the console lacks %r:\n%s\nstderr:\n%s" % (settings or "no option", missing, log,
                                                                    emulator.stderr())
    return None


def main():
    bin_dir, jar, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    for settings, location, alert in RUNS:
        status = x11_emulator.run_session(
            bin_dir, os.path.dirname(jar), "option_pack_",
            functools.partial(run, jar, test_project, settings, location, alert),
            "with %s: the connections failed and location answered %r" % (settings or "no option", location.strip()),
            screen=x11_emulator.Offscreen)
        if status:
            return status
    print("the connections of packs that are off failed at once; the console named what turns location on, and it did")
    return 0


if __name__ == "__main__":
    sys.exit(main())
