"""jdb debugs a MIDlet in the emulator through quor_debug_proxy: the emulator started with
-direct app.jad -debugger -port P -suspend says on stderr and on its console that it waits,
the proxy attaches between P and jdb, a breakpoint in commandAction is hit when the command's
soft key is pressed through the X server, where shows file and line of every frame, locals
and print show the values, next goes one line on, step up out of the handler ends in the
next application code that runs (the handler's next call), and once the MIDlet ends itself on the second press jdb hears that the
application exited.

usage: jdb_emulator_test.py BIN_DIR JAR SOURCES X11_HELPERS EVENT_PROJECT
"""
import functools
import os
import re
import sys
import time

import debugging as d


def press_soft_key(screen):
    # The canvas's one command (a SCREEN command) sits on the right soft key (F3).
    screen.xdotool("key", "F3")


def session(x, bin_dir, jar, sources, test_project, work, screen, emulator):
    source = os.path.join(sources, "DebugMidlet.java")
    press = d.marked_line(source, "// @press")
    proxy = jdb = None
    try:
        # The project's "console to log file" lets the test read the emulator's console.
        emulator.use_test_project(test_project, "events", domain=None)
        console = os.path.join(emulator.project_folder(), "log.txt")
        jad = x.write_descriptor(work, jar, "DebugMidlet", "Quor", "1.0", "DebugMidlet")
        port = d.free_port()
        emulator.start("-direct", jad, "-debugger", "-port", str(port), "-suspend")
        d.check(emulator.answer_install_domain(), "no install question came", emulator.stderr())
        waiting = "waiting for a debugger on 127.0.0.1:%d\n" % port
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline and waiting not in emulator.stderr():
            time.sleep(0.1)
        d.check(waiting in emulator.stderr(), "the emulator did not say on stderr that it waits", emulator.stderr())
        logged = open(console, encoding="utf-8", errors="replace").read() if os.path.exists(console) else ""
        d.check(waiting in logged, "the emulator did not say on its console that it waits", logged)

        proxy, proxy_port = d.start_proxy(bin_dir, work, port, jar)
        jdb = d.Jdb(proxy_port, sources, work)
        jdb.command("stop at DebugMidlet:%d" % press, r"(Deferring|Set) breakpoint DebugMidlet:%d" % press)
        jdb.command("run")
        d.check(emulator.click_lcd(), "the MIDlet's canvas never showed", emulator.stderr())
        press_soft_key(screen)
        jdb.expect(r'Breakpoint hit: ' + d.PROMPTS_WITHIN + r'"thread=[^"]+", DebugMidlet\.commandAction\(\), line=%d bci=' % press)
        jdb.expect(d.PROMPT)

        where = jdb.command("where", r"\[1\][^\n]*\n")
        d.check("[1] DebugMidlet.commandAction (DebugMidlet.java:%d)" % press in where, "where: the handler", where)
        frames = re.findall(r"^ +\[\d+\] .*$", where, re.MULTILINE)
        d.check(frames and all(re.search(r"\(\w+\.java:\d+\)", f) for f in frames),
                "where: every frame has a file and line", where)
        locals_ = jdb.command("locals")
        d.check(re.search(r"\bbefore = 0\b", locals_), "locals: before = 0", locals_)
        printed = jdb.command("print this.presses")
        d.check("this.presses = 0" in printed, "print this.presses", printed)
        jdb.command("next", r"Step completed: [^\n]*DebugMidlet\.commandAction\(\), line=%d bci=" % (press + 1))
        printed = jdb.command("print this.presses")
        d.check("this.presses = 1" in printed, "print this.presses after the step", printed)

        jdb.command("clear DebugMidlet:%d" % press, r"Removed: breakpoint DebugMidlet:%d" % press)
        # Out of the handler the library called: no application frame is left below it, so
        # the step ends in the next application code that runs, the handler's next call.
        jdb.command("step up")
        time.sleep(0.5)
        press_soft_key(screen)
        jdb.expect(r"Step completed: " + d.PROMPTS_WITHIN + r'"thread=[^"]+", DebugMidlet[$\w]*\.\w+\(\), line=\d+ bci=',
                   30)
        jdb.expect(d.PROMPT)
        jdb.command("cont")
        jdb.expect_end(90)
        d.check(proxy.wait(60) == 0, "the proxy ends with 0 with the session", proxy.stderr())
        d.check(proxy.stdout() == "started\npressed 1\npressed 2\n", "the MIDlet's output comes out of the proxy",
                proxy.stdout())
    finally:
        if jdb:
            jdb.close()
        if proxy:
            proxy.end()


def main():
    bin_dir, jar, sources, helpers, test_project = (os.path.abspath(a) for a in sys.argv[1:6])
    sys.path.insert(0, helpers)
    import x11_emulator as x
    d.require_jdb()
    return x.run_session(bin_dir, os.path.dirname(jar), "jdb_emulator_",
                         functools.partial(session, x, bin_dir, jar, sources, test_project),
                         "jdb debugged the MIDlet in the emulator through the proxy")


if __name__ == "__main__":
    sys.exit(main())
