#!/usr/bin/env python3
"""Compiles the production sources of the given folders with another processor's compiler.

Reads the compile commands of a configured tree (CMAKE_EXPORT_COMPILE_COMMANDS), keeps those
of files below the folders (tests left out), swaps the compiler for the cross compiler and
asks it for syntax and semantics only (-fsyntax-only), so that code that would not build
for that processor shows here by file. Flags that name the host's own header folders or
precompiled headers are left out: the cross compiler brings its own system headers.
Usage: cross_compile_check.py COMPILE_COMMANDS CROSS_COMPILER FOLDER...
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ", "-include"}
DROPPED = {"-c", "-MD", "-MMD", "-gsplit-dwarf", "-Winvalid-pch"}


def cross_command(entry, cross):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # The launcher (env ..., ccache) and the host compiler come before the first flag.
    first_flag = next(i for i, w in enumerate(words) if w.startswith("-"))
    out = [cross, "-fsyntax-only"]
    skip = False
    for word in words[first_flag:]:
        if skip:
            skip = False
            continue
        if word in DROPPED_WITH_VALUE:
            skip = True
            continue
        if word in DROPPED or word == entry["file"] or word.startswith("-isystem/usr/include"):
            continue
        if word.endswith((".gch", "cmake_pch.hxx")) or "cmake_pch" in word:
            continue
        out.append(word)
    out.append(entry["file"])
    return out


def main():
    commands_path, cross, *folders = sys.argv[1:]
    source_root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    roots = [os.path.join(source_root, f) + os.sep for f in folders]
    with open(commands_path) as f:
        entries = json.load(f)
    chosen = [e for e in entries
              if any(os.path.abspath(e["file"]).startswith(r) for r in roots)
              and f"{os.sep}tests{os.sep}" not in e["file"] and e["file"].endswith((".cpp", ".c"))]
    if not chosen:
        print("cross compile: no sources found below", ", ".join(folders))
        return 1

    def run(entry):
        result = subprocess.run(cross_command(entry, cross), cwd=entry["directory"], capture_output=True, text=True)
        return entry["file"], result.returncode, result.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, code, errors in pool.map(run, chosen):
            if code != 0:
                failed += 1
                print(f"cross compile: {os.path.relpath(path, source_root)} does not build for {cross}:\n{errors}")
    print(f"cross compile: {len(chosen) - failed} of {len(chosen)} sources of {', '.join(folders)} build for {cross}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
