#!/bin/sh
# Runs a test program as on a fresh minimal machine: no /etc/hosts and a host name that
# does not resolve. Exits 77 (skipped) where the host allows no private namespaces.
unshare -r -u -m true 2>/dev/null || exit 77
exec unshare -r -u -m sh -c '
  if [ -e /etc/hosts ]; then mount --bind /dev/null /etc/hosts || exit 77; fi
  hostname quor-fresh-machine.invalid || exit 77
  exec "$@"' sh "$@"
