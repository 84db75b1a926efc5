#!/usr/bin/env bash
# Cross-builds the plug-in and its tests for Windows and runs them under wine: first every test but
# the window tests, in parallel, then the window tests (labels "ui" and "gui") one at a time in two
# lanes, each run under a virtual display and in a wine prefix of its own, under a time limit. Usage: tools/test-windows.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

wine=("$PWD/tools/wine-run.sh")

# One run of a set of tests: a fresh prefix (no state of an earlier run reaches this one) and one
# wine server for the whole run, booted before the tests start, so tests that start together never
# race to create the prefix or wait on its boot. The server is ended with the run.
# Usage (internal): tools/test-windows.sh --run BUILD PREFIX-NAME SECONDS CTEST-ARGUMENTS...
if [ "${1:-}" = "--run" ]; then
    build=$(cd "$2" && pwd) seconds=$4   # the build folder may lie outside the project
    prefix="$build/$3"
    shift 4
    export WINEPREFIX="$prefix"
    rm -rf "$prefix"
    timeout -k 10 300 "${wine[@]}" "$prefix" wineboot --init >/dev/null 2>&1
    timeout -k 10 60 wineserver -w || true
    wineserver -p
    timeout -k 10 120 "${wine[@]}" "$prefix" wineboot >/dev/null 2>&1 || true

    status=0
    timeout -k 30 "$seconds" ctest --test-dir "$build" --output-on-failure --timeout 600 "$@" || status=$?
    wineserver -k 2>/dev/null || true
    timeout -k 10 60 wineserver -w 2>/dev/null || true
    exit $status
fi

tools/setup.sh
. tools/compiler-cache.sh
deps=$(tools/windows-deps.sh)

build=${1:-build-win}
jobs=${ZELVANO_JOBS:-$(nproc)}

# Without debug information and with light optimisation, as the Linux test build: the tests check
# behaviour, and the release bundle comes from tools/build-windows.sh.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DZELVANO_WINDOWS_DEPS="$deps" \
    -DZELVANO_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"

status=0

# A host loads the library through its three entry points, on machines that have only system DLLs.
library="$build/Zelvano_artefacts/RelWithDebInfo/VST3/Zelvano.vst3/Contents/x86_64-win/Zelvano.vst3"
header=$(x86_64-w64-mingw32-objdump -p "$library")
for entry in GetPluginFactory InitDll ExitDll; do
    grep -qE "\] $entry\$" <<<"$header" || { echo "The bundle does not export $entry"; status=1; }
done
if grep -iE 'DLL Name: (lib|zlib|mingw)' <<<"$header"; then
    echo "The bundle needs DLLs that only the build machine has"
    status=1
fi

# A display even for tests that open no window: without one wine cannot make the framework's hidden
# message window, and a message posted from another thread (a restore on a host's thread, the job
# system's hand-over) then goes to that thread's own queue, where the message thread never sees it.
# Windows itself always has that window.
xvfb-run -a "$0" --run "$build" wine-tests 2400 --parallel "$jobs" --label-exclude '^g?ui$' || status=$?

windowTests=$(ctest --test-dir "$build" -N --label-regex '^g?ui$')
if grep -qE '^ +Test +#' <<<"$windowTests"; then
    # Two lanes, each with a display and a wine prefix of its own, one test at a time in each: on a
    # shared display the clicks of one test can reach the window of a test running beside it. Most
    # of a window test's time under wine is waiting (start-up, menus closing), so two lanes halve it.
    lane() {
        xvfb-run -a "$0" --run "$build" "wine-ui-$1" 1800 --parallel 1 --label-regex '^g?ui$' -I "$1,,2"
    }
    lane 1 > "$build/wine-ui-1.log" 2>&1 &
    first=$!
    sleep 3   # xvfb-run -a takes the first free display: let the first lane claim its own
    lane 2 > "$build/wine-ui-2.log" 2>&1 &
    second=$!
    wait $first || status=$?
    cat "$build/wine-ui-1.log"
    wait $second || status=$?
    cat "$build/wine-ui-2.log"
fi

exit $status
