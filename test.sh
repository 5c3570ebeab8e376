#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --build build -j"$(nproc)"
# Most tests spend much of their run waiting (on the X server, peers, timers) rather than
# computing: twice as many tests as cores keep the cores busy.
ctest --test-dir build --output-on-failure -j"$(( 2 * $(nproc) ))" "$@"
