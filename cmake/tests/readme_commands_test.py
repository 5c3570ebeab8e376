"""The README's commands still work and still print what the README says: its Java
examples are compiled and its shell lines that are safe to run here (the compiler, jar,
vmrun, descriptor writing) are run, in a folder of their own, with Q naming a repository
whose build/ is this build tree; each "$Q/run.sh" line runs the emulator on that build
(offscreen, from a private copy of the program folder whose project installs without
asking). A line's trailing comment quotes what it prints ('# prints "Hello from the VM"'):
each quoted text must show in its output (for the emulator, in its console), and a line
without quotes must print nothing. Lines that build or need a display or a peer (./run.sh,
test.sh, btsim, cmake, xvfb-run) are left out. Every vmrun option the README names must be
one vmrun -help lists, so that a renamed option fails here.

    readme_commands_test.py README BUILD_DIR TEST_PROJECT
"""
import os
import re
import shutil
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
        arguments = command.split()[1:]
        emulator = self.x11_emulator.Emulator(os.path.join(self.build, "bin"), self.x11_emulator.Offscreen(), self.work)
        try:
            subprocess.run([self.test_project, emulator.program, "console-log", "untrusted"], check=True, timeout=60)
            emulator.start("-direct", *arguments, cwd=folder)

            def output():
                return emulator.console() + emulator.stdout() + emulator.stderr()

            deadline = time.monotonic() + 90
            while time.monotonic() < deadline and emulator.process.poll() is None:
                if all(text in output() for text in expected):
                    break
                time.sleep(0.3)
            return output()
        finally:
            emulator.close()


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
