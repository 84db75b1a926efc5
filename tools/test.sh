#!/usr/bin/env bash
# Builds everything and runs every test. Usage: tools/test.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

build=${1:-build}
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$jobs"

# Tests that open windows need a display; a virtual one serves when there is none.
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a)
fi

status=0
"${run[@]}" ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 || status=$?

# The same tests of the Windows build, under wine, in a build folder beside this one.
tools/test-windows.sh "$build-windows-tests" || status=$?
exit $status
