#!/usr/bin/env bash
# Cross-builds the plug-in and its tests for Windows and runs them under wine: first every test
# without a display, then the window tests (labels "ui" and "gui") under a virtual display, each
# run in a wine prefix of its own and under a time limit. Usage: tools/test-windows.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
deps=$(tools/windows-deps.sh)

build=${1:-build-win}
jobs=${ZELVANO_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DZELVANO_WINDOWS_DEPS="$deps" \
    -DZELVANO_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"

export WINEDEBUG=-all
wine=("$PWD/tools/wine-run.sh")

# A fresh prefix per run: no state of an earlier run reaches this one. It is made before the
# tests start, so parallel tests never race to create it.
newPrefix()
{
    rm -rf "$1"
    WINEPREFIX="$1" timeout -k 10 300 "${wine[@]}" "$1" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$1" timeout -k 10 60 wineserver -w || true
}

endPrefix()
{
    WINEPREFIX="$1" wineserver -k 2>/dev/null || true
}

status=0

prefix="$PWD/$build/wine-headless"
newPrefix "$prefix"
export WINEPREFIX="$prefix"
env -u DISPLAY timeout -k 30 2400 ctest --test-dir "$build" --output-on-failure --parallel "$jobs" \
    --timeout 600 --label-exclude '^g?ui$' || status=$?
endPrefix "$prefix"

if [ -n "$(ctest --test-dir "$build" -N --label-regex '^g?ui$' | grep -E '^ +Test +#' || true)" ]; then
    prefix="$PWD/$build/wine-ui"
    newPrefix "$prefix"
    export WINEPREFIX="$prefix"
    timeout -k 30 1200 xvfb-run -a ctest --test-dir "$build" --output-on-failure --parallel "$jobs" \
        --timeout 600 --label-regex '^g?ui$' || status=$?
    endPrefix "$prefix"
fi

exit $status
