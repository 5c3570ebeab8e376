"""jdb debugs a vmrun program through quor_debug_proxy, as the README tells a developer:
vmrun -debugger -suspend, the proxy between the VM's port and jdb's, then jdb -attach.

A breakpoint on a line is hit at that line; where names the file and line of every frame;
threads lists the thread; locals and print show the values; step goes into the called
method, step up back out, next one line on, also from a line it ended on that holds a
breakpoint; catch stops where a NullPointerException is thrown, with its line; a
breakpoint in a loop is hit on every pass; cont runs to the end, the program's output
comes out of the proxy, and everything ends.

usage: jdb_vmrun_test.py BIN_DIR CLASSES SOURCES
"""
import os
import re
import sys

import debugging as d


def session(bin_dir, classes, sources, work):
    source = os.path.join(sources, "DebugMain.java")
    line = {m: d.marked_line(source, "// @" + m) for m in ("twice", "break", "after", "print", "throw", "main", "call", "loop")}
    vm_port = d.free_port()
    vm = d.start_vmrun(bin_dir, work, vm_port, "-classpath", classes, "DebugMain")
    proxy, port = d.start_proxy(bin_dir, work, vm_port, classes)
    jdb = None
    try:
        jdb = d.Jdb(port, sources, work)
        jdb.command("stop at DebugMain:%d" % line["break"], r"(Deferring|Set) breakpoint DebugMain:%d" % line["break"])
        jdb.command("catch java.lang.NullPointerException", r"Set all java\.lang\.NullPointerException")
        jdb.command("run", r'Breakpoint hit: ' + d.PROMPTS_WITHIN + r'"thread=KVM_main", DebugMain\.run\(\), line=%d bci=' % line["break"])

        where = jdb.command("where", r"\[2\][^\n]*\n")
        d.check("[1] DebugMain.run (DebugMain.java:%d)" % line["break"] in where, "where: the breakpoint's frame", where)
        d.check("[2] DebugMain.main (DebugMain.java:%d)" % line["main"] in where, "where: the caller's frame", where)
        frames = re.findall(r"^ +\[\d+\] .*$", where, re.MULTILINE)
        d.check(len(frames) >= 2 and all(re.search(r"\(\w+\.java:\d+\)", f) for f in frames),
                "where: every frame has a file and line", where)

        threads = jdb.command("threads")
        d.check(re.search(r"\(java\.lang\.Thread\)\S+ +KVM_main +running", threads),
                "threads: the program's thread", threads)
        locals_ = jdb.command("locals")
        d.check(re.search(r"\ba = 3\b", locals_), "locals: a = 3", locals_)
        printed = jdb.command("print this.field")
        d.check("this.field = 7" in printed, "print this.field", printed)
        printed = jdb.command("print this.label")
        d.check('this.label = "seven"' in printed, "print this.label", printed)

        jdb.command("step", r"Step completed: [^\n]*DebugMain\.twice\(\), line=%d bci=0" % line["twice"])
        jdb.command("step up", r"Step completed: [^\n]*DebugMain\.run\(\), line=%d bci=" % line["break"])
        # A step that ends on a breakpoint's line stops there once: the next step goes on.
        jdb.command("stop at DebugMain:%d" % line["after"], r"Set breakpoint DebugMain:%d" % line["after"])
        jdb.command("next", r"(Step completed|Breakpoint hit): [^\n]*DebugMain\.run\(\), line=%d bci=" % line["after"])
        jdb.command("next", r"(Step completed|Breakpoint hit): [^\n]*DebugMain\.run\(\), line=%d bci=" % line["print"])
        jdb.command("clear DebugMain:%d" % line["after"], r"Removed: breakpoint DebugMain:%d" % line["after"])

        jdb.command("cont", r'Exception occurred: java\.lang\.NullPointerException[^\n]*"thread=KVM_main", '
                            r"DebugMain\.fail\(\), line=%d bci=" % line["throw"])
        where = jdb.command("where", r"\[2\][^\n]*\n")
        d.check("[1] DebugMain.fail (DebugMain.java:%d)" % line["throw"] in where, "where at the throw", where)
        d.check("[2] DebugMain.main (DebugMain.java:%d)" % line["call"] in where, "where at the throw", where)

        # A breakpoint in a loop is hit on every pass, the program running at full speed between.
        jdb.command("stop at DebugMain:%d" % line["loop"], r"Set breakpoint DebugMain:%d" % line["loop"])
        for i in range(3):
            jdb.command("cont", r"Breakpoint hit: [^\n]*DebugMain\.main\(\), line=%d bci=" % line["loop"])
            locals_ = jdb.command("locals")
            d.check(re.search(r"\bi = %d\b" % i, locals_), "locals: i = %d on pass %d" % (i, i + 1), locals_)
        jdb.command("clear DebugMain:%d" % line["loop"], r"Removed: breakpoint DebugMain:%d" % line["loop"])

        jdb.child.sendline("cont")
        jdb.expect_end()
        d.check(vm.wait(60) == 0, "vmrun ends with 0 once the program has", vm.stderr())
        d.check(proxy.wait(60) == 0, "the proxy ends with 0 with the session", proxy.stderr())
        d.check(proxy.stdout() == "field 9\ncaught\nend\n", "the program's output comes out of the proxy",
                proxy.stdout())
    finally:
        if jdb:
            jdb.close()
        proxy.end()
        vm.end()


def main():
    bin_dir, classes, sources = (os.path.abspath(a) for a in sys.argv[1:4])
    d.require_jdb()
    return d.run_test("jdb_vmrun_", lambda work: session(bin_dir, classes, sources, work),
                      "jdb debugged the vmrun program through the proxy")


if __name__ == "__main__":
    sys.exit(main())
