#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 bundle (no tests, no test hooks).
# Usage: tools/build-windows.sh [build folder]    The bundle lands in
# <build folder>/Zelvano_artefacts/Release/VST3/Zelvano.vst3 (default folder: build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
. tools/compiler-cache.sh
deps=$(tools/windows-deps.sh)

build=${1:-build-windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DZELVANO_WINDOWS_DEPS="$deps" \
    -DZELVANO_TESTS=OFF -DZELVANO_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${ZELVANO_JOBS:-$(nproc)}" --target Zelvano_VST3

echo "Built $build/Zelvano_artefacts/Release/VST3/Zelvano.vst3"
