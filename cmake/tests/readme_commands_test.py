"""The README's commands still work: its Java examples are compiled and its shell lines that
are safe to run here (the compiler, jar, vmrun, descriptor writing) are run, in a folder of
their own, with Q naming a repository whose build/ is this build tree. Lines that build or
open windows (run.sh, test.sh, quor_emulator, btsim, cmake) are left out. Every vmrun option
the README names must be one vmrun -help lists, so that a renamed option fails here.

    readme_commands_test.py README BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SAFE_COMMANDS = ("ecj", "jar", "printf", "(cat", "$Q/build/bin/vmrun", "QUOR_APP_FOLDER=")
LEFT_OUT = ("run.sh", "test.sh", "quor_emulator", "btsim", "cmake", "xvfb-run")


def blocks(text, language):
    return re.findall(r"```%s\n(.*?)```" % language, text, re.S)


def safe(line):
    line = line.strip()
    if not line or line.startswith("#") or any(word in line for word in LEFT_OUT) or line.endswith("&"):
        return False
    return line.startswith(SAFE_COMMANDS)


def main():
    readme, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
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
        ran = []
        for block in blocks(text, "sh"):
            for line in block.splitlines():
                if not safe(line):
                    continue
                result = subprocess.run(["bash", "-c", "set -e -o pipefail\n" + line], cwd=folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
                ran.append(line)
                if result.returncode != 0:
                    failures.append("exit %d: %s\n%s" % (result.returncode, line,
                                                         result.stdout.decode("utf-8", "replace")))
        if not any("vmrun" in line for line in ran) or not any("-help" in line for line in ran):
            failures.append("the README shows no vmrun example or no vmrun -help to run")
        help_text = subprocess.run([os.path.join(build, "bin", "vmrun"), "-help"], stdout=subprocess.PIPE,
                                   timeout=60).stdout.decode()
        listed = set(re.findall(r"(?<![\w-])(-[a-z_]+)", help_text))
        for mention in re.findall(r"vmrun[^`\n]*", text):
            for option in re.findall(r"(?<![\w$/.-])(-[a-z][a-z_]*)", mention):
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
