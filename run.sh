#!/usr/bin/env bash
# Sets up, builds and runs the emulator on the bundled default application, or on the
# application of the JAD given (./run.sh path/to/app.jad).
set -euo pipefail
# Files named on the command line (a JAD) are taken relative to the caller's folder, also
# a descriptor that is not there, so that the message about it names the caller's folder.
args=()
for a in "$@"; do
  if [ -e "$a" ] || [[ "$a" != -* && "${a,,}" == *.jad ]]; then args+=("$(realpath -m -- "$a")"); else args+=("$a"); fi
done
cd "$(dirname "$0")"
./setup.sh
cmake --build build -j"$(nproc)"
if [ -x build/bin/quor_emulator ]; then
  exec build/bin/quor_emulator -direct "${args[@]}"
fi
echo "The emulator program is not built yet; the tools built so far are in build/bin/:" >&2
ls build/bin >&2
