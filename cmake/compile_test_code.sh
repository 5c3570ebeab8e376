#!/bin/sh
# Compiler launcher of test code: compile_test_code.sh CLANG PROJECT-COMPILER ARGS...
# runs the compile with CLANG in place of the project's compiler (which CMake puts after
# the launcher), through the ccache that QUOR_CCACHE names when there is one.
clang="$1"
shift 2
if [ -n "${QUOR_CCACHE:-}" ]; then
  exec "$QUOR_CCACHE" "$clang" "$@"
fi
exec "$clang" "$@"
