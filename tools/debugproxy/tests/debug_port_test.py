"""A VM started with -debugger -suspend listens on its port every time and says so.

vmrun says on stderr that it waits for a debugger; a second vmrun on a port the first still
holds says that the port is in use and waits for it instead of running its program without
a debugger, and listens once the first has gone. The emulator with -direct app.jad
-debugger -port P -suspend is started ten times on one port, each time while the run
before still holds it (as when a developer starts the next run before the last one has
quite ended): each waits for the port and then says that it waits for a debugger, and a
debugger connects to each and is told that the VM has started, suspended.

usage: debug_port_test.py BIN_DIR CLASSES JAR X11_HELPERS
"""
import os
import re
import sys
import time

import debugging as d

RUNS = 10


def waiting(port):
    return r"waiting for a debugger on 127\.0\.0\.1:%d\n" % port


def busy(port):
    return r"the debug port 127\.0\.0\.1:%d is in use; waiting for it to be free\n" % port


def expect_vm_start(port, what):
    """A debugger greets the VM on the port and hears that it started, all suspended."""
    agent = d.Agent(port)
    try:
        ident, flags, word, body = agent.packet()
        d.check(flags == 0 and word == 64 * 256 + 100 and len(body) >= 6 and body[0] == 2 and body[5] == 90,
                "%s: the VM did not say that it started, suspended: %r %r" % (what, word, body))
    finally:
        agent.close()


def vmrun_runs(bin_dir, classes, work):
    port = d.free_port()
    first = d.start_vmrun(bin_dir, work, port, "-classpath", classes, "DebugMain")
    second = None
    try:
        second = d.Program("vmrun2", [os.path.join(bin_dir, "vmrun"), "-debugger", "-suspend", "-port", str(port),
                                      "-classpath", classes, "DebugMain"], work)
        d.check(second.wait_stderr(busy(port), 30), "the second vmrun did not say that the port is in use",
                second.stderr())
        time.sleep(1)
        d.check(second.process.poll() is None and second.stdout() == "",
                "the second vmrun ran its program without its debugger", second.stdout() + second.stderr())
        first.end()
        d.check(second.wait_stderr(waiting(port), 30), "the second vmrun did not listen once the port was free",
                second.stderr())
        expect_vm_start(port, "vmrun")
    finally:
        first.end()
        if second:
            second.end()


def emulator_runs(x, bin_dir, jar, work):
    screen = x.Screen()
    jad = x.write_descriptor(work, jar, "DebugMidlet", "Quor", "1.0", "DebugMidlet")
    port = d.free_port()
    runs = []

    def start(said):
        emulator = x.Emulator(bin_dir, screen, work)
        emulator.start("-direct", jad, "-debugger", "-port", str(port), "-suspend")
        runs.append(emulator)
        emulator.what = "run %d of %d" % (len(runs), RUNS)
        d.check(emulator.answer_install_domain(), emulator.what + ": no install question came", emulator.stderr())
        wait_stderr(emulator, said)
        return emulator

    def wait_stderr(emulator, said):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not re.search(said, emulator.stderr()):
            d.check(emulator.process.poll() is None, emulator.what + ": the emulator ended", emulator.stderr())
            time.sleep(0.1)
        d.check(re.search(said, emulator.stderr()), emulator.what + ": the emulator did not say " + said,
                emulator.stderr())

    try:
        before = start(waiting(port))
        for _ in range(RUNS - 1):
            # The next run starts while this one holds the port: it waits for the port.
            after = start(busy(port))
            expect_vm_start(port, before.what)
            before.close()
            wait_stderr(after, waiting(port))
            before = after
        expect_vm_start(port, before.what)
    finally:
        for emulator in runs:
            emulator.close()
        screen.close()


def main():
    bin_dir, classes, jar, helpers = (os.path.abspath(a) for a in sys.argv[1:5])
    sys.path.insert(0, helpers)
    import x11_emulator as x
    x.require_tools()

    def runs(work):
        vmrun_runs(bin_dir, classes, work)
        emulator_runs(x, bin_dir, jar, work)
    return d.run_test("debug_port_", runs,
                      "vmrun and the emulator listen on the debug port every time and say that they wait")


if __name__ == "__main__":
    sys.exit(main())
