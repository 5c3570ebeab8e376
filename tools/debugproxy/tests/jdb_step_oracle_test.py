"""jdb's line steps through loop headers as ecj compiles them (the header's line in two
ranges, one before the body and one after it) stop on the lines and offsets where the
desktop JDK's VM stops on the same class files: the desktop VM with -agentlib:jdwp is the
oracle, vmrun -debugger through quor_debug_proxy the VM under test. Each session stops
at a breakpoint in a static method and in a constructor and then steps with next
through the loops.

usage: jdb_step_oracle_test.py BIN_DIR CLASSES SOURCES
"""
import os
import re
import shutil
import sys
import time

import debugging as d

STOP = re.compile(r"(?:Step completed|Breakpoint hit): [^\n]*?DebugStep\.(\w+|<init>)\(\), line=(\d+) bci=(\d+)")


def desktop_vm(classes, work):
    """java with its JDWP agent listening on a free port, suspended; the port."""
    port = d.free_port()
    vm = d.Program("java", ["java", "-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=127.0.0.1:%d" % port,
                            "-cp", classes, "DebugStep"], work)
    end = time.monotonic() + 60
    while time.monotonic() < end and "Listening for transport dt_socket" not in vm.stdout() + vm.stderr():
        time.sleep(0.05)
    if "Listening for transport dt_socket" not in vm.stdout() + vm.stderr():
        vm.end()
        raise AssertionError("the desktop VM did not listen:\n" + vm.stderr())
    return vm, port


def steps(jdb, method, last_line):
    """next until the step leaves the method or reaches last_line: the (method, line, bci) stops."""
    stops = []
    for _ in range(30):
        printed = jdb.command("next", STOP.pattern)
        found = STOP.findall(printed)
        if not found:
            break
        stop = (found[-1][0], int(found[-1][1]), int(found[-1][2]))
        if stop[0] != method:
            break
        stops.append(stop)
        if stop[1] == last_line:
            break
    return stops


def session(port, sources, work, line):
    """Both walks of one VM: from the breakpoint in sum and from the one in the constructor."""
    jdb = d.Jdb(port, sources, work)
    try:
        jdb.command("stop at DebugStep:%d" % line["start"], r"(Deferring|Set) breakpoint DebugStep:%d" % line["start"])
        jdb.command("stop at DebugStep:%d" % line["ctor"], r"(Deferring|Set) breakpoint DebugStep:%d" % line["ctor"])
        jdb.command("run", r"Breakpoint hit: [^\n]*DebugStep\.sum\(\), line=%d bci=" % line["start"])
        walk = [("sum", line["start"], 0)] + steps(jdb, "sum", line["return"])
        jdb.command("cont", r"Breakpoint hit: [^\n]*DebugStep\.<init>\(\), line=%d bci=" % line["ctor"])
        walk += steps(jdb, "<init>", -1)
        jdb.command("clear DebugStep:%d" % line["start"])
        jdb.command("clear DebugStep:%d" % line["ctor"])
        jdb.child.sendline("cont")
        jdb.expect_end()
        return walk
    finally:
        jdb.close()


def check(bin_dir, classes, sources, work):
    source = os.path.join(sources, "DebugStep.java")
    line = {m: d.marked_line(source, "// @" + m) for m in ("start", "for", "while", "return", "ctor", "ctorfor")}
    oracle_work = os.path.join(work, "desktop")
    os.mkdir(oracle_work)
    java, port = desktop_vm(classes, oracle_work)
    try:
        wanted = session(port, sources, oracle_work, line)
        java.wait(30)
    finally:
        java.end()
    d.check(any(s[1] == line["for"] for s in wanted) and any(s[1] == line["ctorfor"] for s in wanted),
            "the desktop VM's steps never came to the loop headers", repr(wanted))
    vm_port = d.free_port()
    vm = d.start_vmrun(bin_dir, work, vm_port, "-classpath", classes, "DebugStep")
    proxy, port = d.start_proxy(bin_dir, work, vm_port, classes)
    try:
        got = session(port, sources, work, line)
    finally:
        proxy.end()
        vm.end()
    d.check(got == wanted, "the steps differ from the desktop VM's:\n  desktop %r\n  ours    %r" % (wanted, got))


def main():
    d.require_jdb()
    if shutil.which("java") is None:
        print("java is not installed; skipped")
        return d.SKIP
    bin_dir, classes, sources = (os.path.abspath(a) for a in sys.argv[1:4])
    return d.run_test("jdb_step_oracle_", lambda work: check(bin_dir, classes, sources, work),
                      "next through ecj's loop headers stops where the desktop VM stops")


if __name__ == "__main__":
    sys.exit(main())
