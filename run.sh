#!/usr/bin/env bash
# Sets up, builds and runs the emulator on the bundled default application.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --build build -j"$(nproc)"
if [ -x build/bin/quor_emulator ]; then
  exec build/bin/quor_emulator -direct "$@"
fi
echo "The emulator program is not built yet; the tools built so far are in build/bin/:" >&2
ls build/bin >&2
