#!/usr/bin/env bash
# Runs a program of the Windows build under 64-bit wine, in a wine prefix of its own.
# Usage: tools/wine-run.sh PREFIX PROGRAM [ARGUMENTS...]   ($WINEPREFIX, when set, wins over PREFIX)
set -euo pipefail

export WINEPREFIX=${WINEPREFIX:-$1}
shift
# Wine's errors stay on, its notes of missing features do not: a program that wine could not start
# (a system library it failed to load, address space it could not reserve) leaves nothing else
# behind. ctest shows them only for a test that failed.
export WINEDEBUG=${WINEDEBUG:-fixme-all}
# No installer of wine's .NET or HTML engines may pop up on a first run.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

loader=wine
if [ -x /usr/lib/wine/wine64 ]; then
    export WINELOADER=/usr/lib/wine/wine64
    loader=/usr/lib/wine/wine64
fi

# The program runs as a child so that a failure can say how it ended. It dies with this script
# (a test's time limit kills the script), as it would have had the script handed over its place.
# Now and then wine cannot lay out a new process's address space (its shared user data taken by a
# library placed at random) and gives up before the program runs: that start alone is tried again.
errors=$(mktemp)
output=$(mktemp)
trap 'rm -f "$errors" "$output"' EXIT

for attempt in 1 2; do
    started=$EPOCHREALTIME
    status=0
    setpriv --pdeathsig KILL "$loader" "$@" > >(tee "$output") 2> >(tee "$errors" >&2) || status=$?
    wait    # for tee to have written everything

    if [ "$status" -eq 0 ] || ! grep -q 'failed to map the shared user data' "$errors"; then
        break
    fi
    printf 'wine-run: wine could not start %s (attempt %d)\n' "${1##*[/\\]}" "$attempt" >&2
done

# Once a process's last Windows thread has ended, wine's server gives its Unix process about a second
# to be gone and then kills it (SIGKILL); on a loaded machine the Unix side's own exit can take longer.
# A test program killed so after GoogleTest reported every test passed has ended as a pass: a crash
# of its own would end with the exception's code, and a time limit kills this script with it.
if [ "$status" -eq 137 ] && grep -q '^\[  PASSED  \] ' "$output" && ! grep -q '^\[  FAILED  \] ' "$output"; then
    printf 'wine-run: %s passed, then wine killed its Unix process as it exited (status 137)\n' "${1##*[/\\]}" >&2
    status=0
fi

if [ "$status" -ne 0 ]; then
    printf 'wine-run: %s ended with status %d after %s s\n' "${1##*[/\\]}" "$status" \
        "$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')" >&2
fi
exit "$status"
