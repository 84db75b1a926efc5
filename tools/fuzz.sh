#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one. Usage: tools/fuzz.sh TARGET [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
. tools/compiler-cache.sh

target=${1:?"name a fuzz target from fuzz/"}
seconds=${2:-300}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVANO_FUZZ=ON -DZELVANO_TESTS=OFF -DZELVANO_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${ZELVANO_JOBS:-$(nproc)}" --target "$target"

corpus="$build/corpus/$target"
mkdir -p "$corpus"
seeds="fuzz/seeds/$target"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

findings="fuzz/findings/$target"

# Findings land in $build/artifacts/TARGET/; keep each one that is fixed in fuzz/findings/TARGET/,
# where every test build replays it. The state chunk reaches the size of the largest state the plug-in accepts (16 MiB of text).
artifacts="$build/artifacts/$target"
mkdir -p "$artifacts"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$artifacts/")
[ "$target" = state_chunk_fuzzer ] && options+=(-max_len=16777225)

args=("$corpus")
[ -d "$seeds" ] && args+=("$seeds")
[ -d "$findings" ] && args+=("$findings")
"$build/fuzz/$target" "${options[@]}" "${args[@]}"
