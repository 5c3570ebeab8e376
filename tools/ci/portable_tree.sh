#!/usr/bin/env bash
# The portable build, as CI runs it after the whole suite: a second tree whose outside
# libraries are bound through the C++ wrappers (-DQUOR_PORTABLE_LAZY_BINDER=ON), built for
# vmrun and the VM's start-up tests and run; then, where a cross compiler for aarch64 is
# installed, the VM's and the interpreter's sources compiled for aarch64 (syntax and
# semantics only: nothing is linked or run there).
# Usage: tools/ci/portable_tree.sh [BUILD_DIR]   (default build-portable)
set -euo pipefail
cd "$(dirname "$0")/../.."
tree="${1:-build-portable}"

if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_PORTABLE_LAZY_BINDER=ON \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
fi
# The wrappers' own tests run in every tree (lazy_library_portable_test,
# vmrun_libraries_portable_stubs_test); here the whole of vmrun is bound through them.
tests=(vmrun_startup_test vmrun_libraries_test)
cmake --build "$tree" -j"$(nproc)" --target vmrun "${tests[@]}"
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
ctest --test-dir "$tree" --output-on-failure -j"$(nproc)" -R "$pattern"

cross=aarch64-linux-gnu-g++
# CI brings the cross compiler itself (it is Debian's, and no developer needs it to build).
if ! command -v "$cross" >/dev/null && [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends g++-aarch64-linux-gnu >/dev/null ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends g++-aarch64-linux-gnu >/dev/null; }
fi
if ! command -v "$cross" >/dev/null; then
  echo "portable tree: no $cross here, so the aarch64 compile of the VM is left out"
  exit 0
fi
/usr/bin/python3 tools/ci/cross_compile_check.py "$tree/compile_commands.json" "$cross" vm interp
