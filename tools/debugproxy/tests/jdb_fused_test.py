"""jdb on a program whose code the VM rewrites: under a debugger the VM still fuses
instructions and compacts the code, and what jdb sees must be what it sees of the code as
the class file holds it. The same session runs twice, with the rewriting on and off
(QUOR_PRECHECK_REWRITE=0); every event, frame and local it shows must be the same.

The session stops in a method called from a rewritten one, shows the frames (the caller's
line and place come from its rewritten code), steps up into the caller and goes on with
next and stepi through lines that were fused; catches an ArrayIndexOutOfBoundsException that
a fused array load throws; and sets a breakpoint in a loop that is already running in its
rewritten code, which is hit there, then ends the loop by setting its variable.

usage: jdb_fused_test.py BIN_DIR CLASSES SOURCES
"""
import difflib
import os
import re
import sys
import time

import debugging as d

MARKS = ("weight", "sum", "main", "pick", "call", "spin", "churn")


def observed(text):
    """What a jdb output shows of the program: events with their places, frames, locals."""
    text = text.replace("\r", "")
    # jdb may print its prompt into the middle of an event's line.
    text = re.sub(r"(Breakpoint hit|Step completed|Exception occurred): " + d.PROMPTS_WITHIN, r"\1: ", text)
    seen = re.findall(r"(?:Breakpoint hit|Step completed|Exception occurred):[^\n]*", text)
    seen += re.findall(r"^ *\[\d+\] [^\n]*", text, re.MULTILINE)
    seen += re.findall(r"^\w+ = [^\n]*", text, re.MULTILINE)
    # Object ids are the agent's to choose.
    return [re.sub(r"\(id=\d+\)", "(id=...)", s.strip()) for s in seen]


def session(bin_dir, classes, sources, work, rewrite):
    source = os.path.join(sources, "DebugFused.java")
    line = {m: d.marked_line(source, "// @" + m) for m in MARKS}
    seen = []
    vm_port = d.free_port()
    vm = d.start_vmrun(bin_dir, work, vm_port, "-classpath", classes, "DebugFused",
                       env=dict(os.environ, QUOR_PRECHECK_REWRITE=rewrite))
    proxy, port = d.start_proxy(bin_dir, work, vm_port, classes)
    jdb = None
    try:
        jdb = d.Jdb(port, sources, work)
        jdb.command("stop in DebugFused.weight", r"(Deferring|Set) breakpoint DebugFused\.weight")
        seen += observed(jdb.command("run", r"Breakpoint hit: [^\n]*DebugFused\.weight\(\), line=%d bci=0"
                                     % line["weight"]))
        where = jdb.command("where", r"\[3\][^\n]*\n")
        for frame, (method, mark) in enumerate((("weight", "weight"), ("sum", "sum"), ("main", "main")), 1):
            d.check("[%d] DebugFused.%s (DebugFused.java:%d)" % (frame, method, line[mark]) in where,
                    "where: frame %d" % frame, where)
        seen += observed(where)
        jdb.command("clear DebugFused.weight", r"Removed: breakpoint DebugFused\.weight")

        # Into the rewritten caller, and on through its fused lines.
        seen += observed(jdb.command("step up", r"Step completed: [^\n]*DebugFused\.sum\(\), line=%d bci=\d+"
                                     % line["sum"]))
        seen += observed(jdb.command("locals"))
        for _ in range(6):
            seen += observed(jdb.command("next", r"Step completed: [^\n]*line=\d+ bci=\d+"))
            seen += observed(jdb.command("locals"))
        for _ in range(10):
            seen += observed(jdb.command("stepi", r"Step completed: [^\n]*line=\d+ bci=\d+"))

        # A fused array load throws: the event names the load of the class file.
        jdb.command("catch java.lang.ArrayIndexOutOfBoundsException",
                    r"Set all java\.lang\.ArrayIndexOutOfBoundsException")
        seen += observed(jdb.command("cont", r"Exception occurred: java\.lang\.ArrayIndexOutOfBoundsException[^\n]*"
                                             r"DebugFused\.pick\(\), line=%d bci=\d+" % line["pick"]))
        where = jdb.command("where", r"\[2\][^\n]*\n")
        d.check("[2] DebugFused.main (DebugFused.java:%d)" % line["call"] in where, "where at the throw", where)
        seen += observed(where)
        seen += observed(jdb.command("locals"))

        # A breakpoint in a loop that has run for a while is hit where it is set.
        jdb.child.sendline("cont")
        deadline = time.monotonic() + 60
        while "spinning" not in proxy.stdout() and time.monotonic() < deadline:
            time.sleep(0.05)
        d.check("spinning" in proxy.stdout(), "the program never reached its loop", proxy.stdout())
        time.sleep(0.5)
        # jdb may print the event into the middle of its answer to the command.
        place = r"DebugFused\.churn\(\), line=%d bci=\d+" % line["spin"]
        hit = jdb.command("stop at DebugFused:%d" % line["spin"], r"Breakpoint hit: (?:[^\n]*\n)*?[^\n]*" + place)
        seen.append(re.search(place, hit).group(0))
        # The breakpoint's answer and its hit may each end with a prompt: wait for the
        # variable itself rather than the next prompt.
        locals_ = jdb.command("locals", r"\bround = \d+")
        rounds = re.search(r"\bround = (\d+)", locals_)
        d.check(rounds and int(rounds.group(1)) >= 1000, "locals: the loop had run before the breakpoint", locals_)
        where = jdb.command("where", r"\[2\][^\n]*\n")
        d.check("[2] DebugFused.main (DebugFused.java:%d)" % line["churn"] in where, "where in the loop", where)
        seen += observed(where)
        jdb.command("set round = 1999999999", r"round = 1999999999")
        jdb.command("clear DebugFused:%d" % line["spin"], r"Removed: breakpoint DebugFused:%d" % line["spin"])
        jdb.child.sendline("cont")
        jdb.expect_end()
        d.check(vm.wait(60) == 0, "vmrun ends with 0 once the program has", vm.stderr())
        d.check(proxy.wait(60) == 0, "the proxy ends with 0 with the session", proxy.stderr())
        output = proxy.stdout()
        d.check(re.fullmatch(r"sum -?\d+\npicked -?\d+\nspinning\nhits \d+\n", output),
                "the program's output comes out of the proxy", output)
        seen += output.splitlines()[:2]
    finally:
        if jdb:
            jdb.close()
        proxy.end()
        vm.end()
    return seen


def compare(bin_dir, classes, sources, work):
    rewritten = session(bin_dir, classes, sources, os.path.join(work, "rewritten"), "1")
    loaded = session(bin_dir, classes, sources, os.path.join(work, "loaded"), "0")
    diff = "\n".join(difflib.unified_diff(loaded, rewritten, "code as loaded", "rewritten code", lineterm=""))
    d.check(rewritten == loaded, "jdb saw the rewritten code otherwise than the code as loaded", diff)


def main():
    bin_dir, classes, sources = (os.path.abspath(a) for a in sys.argv[1:4])
    d.require_jdb()

    def body(work):
        os.makedirs(os.path.join(work, "rewritten"))
        os.makedirs(os.path.join(work, "loaded"))
        compare(bin_dir, classes, sources, work)

    return d.run_test("jdb_fused_", body, "jdb saw the rewritten program as the class files hold it")


if __name__ == "__main__":
    sys.exit(main())
