#!/usr/bin/env bash
# Builds everything and runs every test. Usage: tools/test.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
. tools/compiler-cache.sh

build=${1:-build-tests}
jobs=$(nproc)

# The tests' own folder, built without debug information and with light optimisation: on two cores
# that halves the build. tools/build.sh builds the plug-in, the benchmarks and the tools in "build".
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" >/dev/null
cmake --build "$build" --parallel "$jobs"

# Tests that open windows need a display; a virtual one serves when there is none.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a)
fi

status=0
"${run[@]}" ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 || status=$?

# The same tests of the Windows build, under wine, in a build folder beside this one.
tools/test-windows.sh "$build-windows" || status=$?
exit $status
