#!/bin/sh
# Compiler launcher of test code: compile_test_code.sh CLANG PROJECT-COMPILER ARGS...
# runs the compile with CLANG in place of the project's compiler (which CMake puts after
# the launcher), through the ccache that QUOR_CCACHE names when there is one.
#
# A precompiled header is compiled from a source that includes the header by name, and
# clang takes a precompiled file it finds beside the header in its place: an old one would
# become the base of the new one, which then no longer matches its own header. So the old
# one goes first.
clang="$1"
shift 2
header=
output=
previous=
for arg in "$@"; do
  [ "$previous" = "-x" ] && [ "$arg" = "c++-header" ] && header=1
  [ "$previous" = "-o" ] && output="$arg"
  previous="$arg"
done
if [ -n "$header" ] && [ -n "$output" ]; then
  rm -f "$output"
fi
if [ -n "${QUOR_CCACHE:-}" ]; then
  exec "$QUOR_CCACHE" "$clang" "$@"
fi
exec "$clang" "$@"
