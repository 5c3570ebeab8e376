#!/bin/sh
# Runs a test program as on a machine that gives no pseudo-terminals (/dev/ptmx answers
# nothing). Exits 77 (skipped) where the host allows no private namespaces.
unshare -r -m true 2>/dev/null || exit 77
exec unshare -r -m sh -c '
  mount --bind /dev/null /dev/ptmx || exit 77
  exec "$@"' sh "$@"
