#!/usr/bin/env bash
# Sets up, builds and runs the emulator on the bundled default application, or on the
# application of the JAD given (./run.sh path/to/app.jad).
set -euo pipefail
# Files named on the command line (a JAD) are taken relative to the caller's folder.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
cd "$(dirname "$0")"
./setup.sh
cmake --build build -j"$(nproc)"
if [ -x build/bin/quor_emulator ]; then
  exec build/bin/quor_emulator -direct "${args[@]}"
fi
echo "The emulator program is not built yet; the tools built so far are in build/bin/:" >&2
ls build/bin >&2
