"""./run.sh passes the descriptor it is given to the emulator as a path from the folder the
user ran it in, also when the descriptor is not there (a typo), so that the emulator's
message about it names the user's folder rather than the checkout's; options pass as
they are. run.sh runs here from a copy of the checkout's script beside stand-ins for the
set-up, the build and the emulator, which prints the arguments it got.

    run_script_test.py RUN_SH
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def main():
    run_sh = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="run_script_")
    try:
        checkout = os.path.join(work, "checkout")
        os.makedirs(os.path.join(checkout, "build", "bin"))
        with open(run_sh) as f:
            executable(os.path.join(checkout, "run.sh"), f.read())
        executable(os.path.join(checkout, "setup.sh"), "#!/bin/sh\nexit 0\n")
        executable(os.path.join(checkout, "build", "bin", "quor_emulator"),
                   "#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\"; done\n")
        tools = os.path.join(work, "tools")
        os.mkdir(tools)
        executable(os.path.join(tools, "cmake"), "#!/bin/sh\nexit 0\n")
        mine = os.path.join(work, "mine")
        os.makedirs(os.path.join(mine, "sub"))
        open(os.path.join(mine, "sub", "there.jad"), "w").close()
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ.get("PATH", ""))
        cases = [
            (["typo.jad"], [os.path.join(mine, "typo.jad")]),
            (["sub/there.jad"], [os.path.join(mine, "sub", "there.jad")]),
            (["sub/Missing.JAD"], [os.path.join(mine, "sub", "Missing.JAD")]),
            (["-Dkey=value"], ["-Dkey=value"]),
        ]
        failures = []
        for arguments, expected in cases:
            result = subprocess.run([os.path.join(checkout, "run.sh")] + arguments, cwd=mine, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            got = [line[4:] for line in result.stdout.decode().splitlines() if line.startswith("arg:")]
            if got != ["-direct"] + expected:
                failures.append("run.sh %s gave the emulator %r, not %r" % (" ".join(arguments), got,
                                                                          ["-direct"] + expected))
        for failure in failures:
            print("FAIL: " + failure)
        if not failures:
            print("run.sh named each descriptor from the user's folder, there or not")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
