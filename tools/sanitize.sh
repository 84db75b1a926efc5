#!/usr/bin/env bash
# Builds with sanitizers and runs every test. Usage: tools/sanitize.sh address,undefined | thread
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
. tools/compiler-cache.sh

sanitizers=${1:-address,undefined}
build="build-$(echo "$sanitizers" | sed 's/address,undefined/asan/; s/thread/tsan/; s/,/-/g')"
jobs=${ZELVANO_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVANO_SANITIZE="$sanitizers" -DZELVANO_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"

# GCC 12's runtime takes some blocks of a loaded module's thread-local storage (the plug-in's) for
# an old glibc's layout and reads a bogus range from them: the leak check at exit then crashed now
# and then ("Tracer caught signal 11") after a passing test. Newer runtimes dropped that guess.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a)
fi

"${run[@]}" ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 1800
