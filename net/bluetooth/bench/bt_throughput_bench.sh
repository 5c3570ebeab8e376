#!/bin/sh
# RFCOMM throughput between two emulators (vmrun) through btsim, against plain TCP between
# the same two processes: 1 MB each way's send time until the receiver's acknowledgement.
# usage: bt_throughput_bench.sh BTSIM VMRUN CLASSES
set -e
btsim=$(realpath "$1") vmrun=$(realpath "$2") classes=$(realpath "$3")
work=$(mktemp -d)
trap 'kill $sim_pid $server_pid 2>/dev/null || true; rm -rf "$work"' EXIT
"$btsim" --port 0 > "$work/btsim.out" &
sim_pid=$!
while ! grep -q "listening on" "$work/btsim.out" 2>/dev/null; do sleep 0.1; done
port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/btsim.out")
export SIM_HOST=127.0.0.1:$port
mkdir -p "$work/a" "$work/b"
(cd "$work/a" && SIM_FRIENDLY_NAME=Receiver "$vmrun" -heapsize 4m -classpath "$classes" BtBenchServer > "$work/server.out" 2>&1) &
server_pid=$!
while ! grep -q "READY" "$work/server.out" 2>/dev/null; do
  kill -0 $server_pid 2>/dev/null || { cat "$work/server.out"; exit 1; }
  sleep 0.1
done
(cd "$work/b" && SIM_FRIENDLY_NAME=Sender "$vmrun" -heapsize 4m -classpath "$classes" BtBenchClient)
wait $server_pid || true
