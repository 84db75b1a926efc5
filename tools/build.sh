#!/usr/bin/env bash
# Installs what is missing and builds the plug-in. Usage: tools/build.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
