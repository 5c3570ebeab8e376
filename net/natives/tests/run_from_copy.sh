#!/bin/sh
# Runs a test program from a copy in a scratch folder of its own, as the emulator runs
# from its program folder: what the test places beside the program (the certificate
# store) is its own, and the folder's path is short whatever the checkout's.
folder=$(mktemp -d) || exit 1
program="$folder/$(basename "$1")"
cp "$1" "$program" || { rm -rf "$folder"; exit 1; }
shift
QUOR_RUNS_FROM_COPY=1 "$program" "$@"
status=$?
rm -rf "$folder"
exit $status
