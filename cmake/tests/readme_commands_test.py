"""The README's commands still work and still print what the README says: its Java
examples are compiled and its shell lines that are safe to run here (the compiler, jar,
vmrun, descriptor writing) are run, in a folder of their own, with Q naming a repository
whose build/ is this build tree; each "$Q/run.sh" line runs the emulator on that build
(offscreen, from a private copy of the program folder whose project installs without
asking). A line's trailing comment quotes what it prints ('# prints "Hello from the VM"'):
each quoted text must show in its output (for the emulator, in its console), and a line
without quotes must print nothing. Lines that build or need a display or a peer (./run.sh,
test.sh, btsim, cmake, xvfb-run) are left out. Every vmrun option the README names must be
one vmrun -help lists, so that a renamed option fails here. The Debugging section's session
runs too (free ports for its 2800 and 2801; jdb driven through the commands it names), and
each `-direct` form the README names that is no descriptor is refused on the console and
stderr, as is a descriptor that is not there.

    readme_commands_test.py README BUILD_DIR TEST_PROJECT
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SAFE_COMMANDS = ("ecj", "jar", "printf", "(cat", "$Q/build/bin/vmrun", "QUOR_APP_FOLDER=", "$Q/run.sh")
LEFT_OUT = ("./run.sh", "test.sh", "quor_emulator", "btsim", "cmake", "xvfb-run")


def blocks(text, language):
    return re.findall(r"```%s\n(.*?)```" % language, text, re.S)


def split_comment(line):
    """The command and the texts its trailing comment ("  # ...") quotes."""
    match = re.search(r"\s+#\s(.*)$", line)
    if not match:
        return line.strip(), []
    return line[:match.start()].strip(), re.findall(r'"([^"]+)"', match.group(1))


def safe(command):
    if not command or command.startswith("#") or any(word in command for word in LEFT_OUT) or command.endswith("&"):
        return False
    return command.startswith(SAFE_COMMANDS)


class EmulatorRuns:
    """`$Q/run.sh X` as `quor_emulator -direct X` offscreen, once the build is there."""

    def __init__(self, readme, build, test_project, work):
        sys.path.insert(0, os.path.join(os.path.dirname(readme), "gui", "app", "tests", "x11"))
        import x11_emulator
        self.x11_emulator = x11_emulator
        self.build, self.test_project, self.work = build, test_project, work

    def run(self, command, folder, expected):
        console, stdout, stderr = self.outputs(command.split()[1:], folder, expected)
        return console + stdout + stderr

    def run_direct(self, name, folder, expected):
        """quor_emulator -direct NAME: what the console and stderr said once both say expected."""
        console, _, stderr = self.outputs([name], folder, [expected], both=True)
        return console, stderr

    def outputs(self, arguments, folder, expected, both=False):
        emulator = self.x11_emulator.Emulator(os.path.join(self.build, "bin"), self.x11_emulator.Offscreen(), self.work)
        try:
            subprocess.run([self.test_project, emulator.program, "console-log", "untrusted"], check=True, timeout=60)
            emulator.start("-direct", *arguments, cwd=folder)

            def held():
                outputs = [emulator.console(), emulator.stderr()] if both else [
                    emulator.console() + emulator.stdout() + emulator.stderr()]
                return all(text in output for text in expected for output in outputs)

            deadline = time.monotonic() + 90
            while time.monotonic() < deadline and emulator.process.poll() is None and not held():
                time.sleep(0.3)
            return emulator.console(), emulator.stdout(), emulator.stderr()
        finally:
            emulator.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# What the Debugging section has the reader type at jdb's prompt, and what jdb or the
# program answers; each command must stand in the README as it is typed here.
JDB_SESSION = [("stop at Count:12", "Set breakpoint Count:12"), ("run", "Breakpoint hit"), ("where", "Count.main"),
               ("locals", "count = instance of Count"), ("print count.total", "count.total = 0"),
               ("clear Count:12", "Removed: breakpoint Count:12"), ("cont", None)]


# What each program the section starts in the background says once a debugger can reach
# it; the next line must not run before, or jdb finds nobody to attach to.
READY_NOTICES = {"vmrun": "waiting for a debugger on 127.0.0.1:2800\n",
                 "quor_debug_proxy": "listening for a debugger on 127.0.0.1:2801\n"}
READY_SECONDS = 60
END_SECONDS = 30


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def said_in_time(process, path, notice, seconds):
    """Whether the process's output (in the file at path) shows the notice before the time
    is up and before the process ends without it."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if notice in read_text(path):
            return True
        if process.poll() is not None:
            return notice in read_text(path)
        time.sleep(0.05)
    return False


def run_debugging_block(text, block, folder, env):
    """The Debugging section's block as written, with free ports for 2800 and 2801: the
    compile, vmrun and the proxy in the background, each waited for until it says it is
    ready, then jdb driven through the commands JDB_SESSION names; the failures in words."""
    import pexpect
    ports = {"2800": str(free_port()), "2801": str(free_port())}

    def with_free_ports(line):
        for old, new in ports.items():
            line = line.replace(old, new)
        return line

    failures, background = [], []
    try:
        for line in block.splitlines():
            command = with_free_ports(split_comment(line)[0])
            if not command:
                continue
            if command.endswith("&"):
                notices = [notice for program, notice in READY_NOTICES.items() if "/%s " % program in command]
                if not notices:
                    failures.append("no notice is known that says this background command is ready: " + command)
                    return failures
                path = os.path.join(folder, "background%d.txt" % len(background))
                with open(path, "wb") as out:
                    process = subprocess.Popen(["bash", "-c", command[:-1]], cwd=folder, env=env, stdout=out,
                                               stderr=subprocess.STDOUT)
                background.append((process, path))
                notice = with_free_ports(notices[0])
                if not said_in_time(process, path, notice, READY_SECONDS):
                    failures.append("%s did not say %r within %d s:\n%s" % (command, notice, READY_SECONDS,
                                                                             read_text(path)))
                    return failures
            elif command.startswith("jdb "):
                session = pexpect.spawn("bash", ["-c", command], cwd=folder, env=env, timeout=60, encoding="utf-8")
                try:
                    session.expect(r"> ")
                    for typed, answer in JDB_SESSION:
                        if "`%s`" % typed not in text:
                            failures.append("the README no longer names the jdb command %r" % typed)
                        session.sendline(typed)
                        if answer:
                            session.expect_exact(answer)
                    session.expect(pexpect.EOF)
                except (pexpect.TIMEOUT, pexpect.EOF) as e:
                    failures.append("jdb did not answer as the Debugging section says: %s\n%s" % (
                        type(e).__name__, session.before))
                finally:
                    session.close(force=True)
            else:
                result = subprocess.run(["bash", "-c", command], cwd=folder, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, timeout=120)
                if result.returncode != 0:
                    failures.append("exit %d: %s\n%s" % (result.returncode, command, result.stdout.decode()))
        # While the debugger is attached the program's output comes out of the proxy's.
        printed = ""
        for process, path in background:
            try:
                process.wait(END_SECONDS)
            except subprocess.TimeoutExpired:
                failures.append("%s had not ended %d s after jdb's session:\n%s" % (
                    process.args[2], END_SECONDS, read_text(path)))
            printed += read_text(path)
        if background and "total 6" not in printed:
            failures.append("the debugged Count did not print \"total 6\":\n" + printed)
    finally:
        for process, _ in background:
            if process.poll() is None:
                process.kill()
                process.wait()
    return failures


def run_direct_forms(text, emulator, folder):
    """The -direct forms the README names that are no descriptor (`-direct game.jar`): the
    console and stderr say that each was not taken; and a descriptor that is not there is
    named on both."""
    failures = []
    forms = [(name, "-direct takes a .jad descriptor whose MIDlet-Jar-URL names the JAR; %s is not one" % name)
             for name in re.findall(r"`-direct ([^`\s-][^`\s]*)`", text)]
    forms.append(("nothere.jad", "-direct: the descriptor %s cannot be read: No such file or directory\n"
                  % os.path.join(folder, "nothere.jad")))
    if len(forms) < 3:
        failures.append("the README names no -direct form that is no descriptor")
    for name, said in forms:
        console, stderr = emulator.run_direct(name, folder, said)
        for where, output in (("the console", console), ("stderr", stderr)):
            if said not in output:
                failures.append("-direct %s: %s did not say %r:\n%s" % (name, where, said, output))
    return failures


def main():
    readme, build, test_project = (os.path.abspath(a) for a in sys.argv[1:4])
    text = open(readme, encoding="utf-8").read()
    work = tempfile.mkdtemp(prefix="readme_commands_")
    failures = []
    try:
        repository = os.path.join(work, "q")
        os.mkdir(repository)
        os.symlink(build, os.path.join(repository, "build"))
        folder = os.path.join(work, "mine")
        os.mkdir(folder)
        for source in blocks(text, "java"):
            name = source.split("\n", 1)[0].replace("//", "").strip()
            if not re.fullmatch(r"\w+\.java", name):
                failures.append("a Java example does not begin with its file name: %r" % name)
                continue
            with open(os.path.join(folder, name), "w") as f:
                f.write(source)
        env = dict(os.environ, Q=repository)
        emulator = EmulatorRuns(readme, build, test_project, work)
        ran = []
        for block in blocks(text, "sh"):
            for line in block.splitlines():
                command, expected = split_comment(line)
                if not safe(command):
                    continue
                ran.append(command)
                if command.startswith("$Q/run.sh"):
                    output = emulator.run(command, folder, expected)
                    if not expected:
                        failures.append("the README does not say what %s shows" % command)
                else:
                    result = subprocess.run(["bash", "-c", "set -e -o pipefail\n" + command], cwd=folder, env=env,
                                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
                    output = result.stdout.decode("utf-8", "replace")
                    if result.returncode != 0:
                        failures.append("exit %d: %s\n%s" % (result.returncode, command, output))
                        continue
                    if not expected and output.strip():
                        failures.append("%s printed what the README does not say:\n%s" % (command, output))
                missing = [text for text in expected if text not in output]
                if missing:
                    failures.append("%s did not print %s:\n%s" % (command, ", ".join('"%s"' % m for m in missing),
                                                                 output))
        debugging = [block for block in blocks(text, "sh") if "quor_debug_proxy" in block and "jdb -attach" in block]
        if not debugging:
            failures.append("the README shows no debugging session to run")
        for block in debugging:
            failures += run_debugging_block(text, block, folder, env)
        failures += run_direct_forms(text, emulator, folder)
        if not any("vmrun" in line for line in ran) or not any("-help" in line for line in ran):
            failures.append("the README shows no vmrun example or no vmrun -help to run")
        if not any(line.startswith("$Q/run.sh") for line in ran):
            failures.append("the README shows no emulator run ($Q/run.sh) to run")
        help_text = subprocess.run([os.path.join(build, "bin", "vmrun"), "-help"], stdout=subprocess.PIPE,
                                   timeout=60).stdout.decode()
        listed = set(re.findall(r"(?<![\w-])(-[a-z_]+)", help_text))
        for mention in re.findall(r"vmrun[^`\n]*", text):
            for option in re.findall(r"(?<![\w$/.-])(-[a-z][a-z_]*)", mention.split("  #")[0]):
                if option not in listed:
                    failures.append("the README names vmrun option %s, which vmrun -help does not list" % option)
        print("ran %d README lines" % len(ran))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
