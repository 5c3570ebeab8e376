"""Where the X tools are missing an X11 test skips (77) on a developer's machine and fails
(1) under CI (CI=true, as .ci/run sets): both the Python tests' check and the media
tests' wrapper, run here with a PATH that finds none of the tools.

    skip_under_ci_test.py RUN_UNDER_XVFB_SH
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = "import sys; sys.path.insert(0, %r); import x11_emulator; x11_emulator.require_tools()" % HERE


def status(command, ci):
    env = {"PATH": "/nonexistent"}
    if ci is not None:
        env["CI"] = ci
    return subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60).returncode


def main():
    wrapper = os.path.abspath(sys.argv[1])
    commands = {"x11_emulator.require_tools": [sys.executable, "-c", CHECK],
                "run_under_xvfb.sh": ["/bin/sh", wrapper, "/bin/true"]}
    wrong = []
    for name, command in commands.items():
        for ci, expected in ((None, 77), ("false", 77), ("true", 1)):
            got = status(command, ci)
            if got != expected:
                wrong.append("%s with CI=%s: exit %d, not %d" % (name, ci, got, expected))
    if wrong:
        print("\n".join(wrong))
        return 1
    print("without the X tools the tests skip, and fail under CI=true")
    return 0


if __name__ == "__main__":
    sys.exit(main())
