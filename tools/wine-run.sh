#!/usr/bin/env bash
# Runs a program of the Windows build under 64-bit wine, quietly, in a wine prefix of its own.
# Usage: tools/wine-run.sh PREFIX PROGRAM [ARGUMENTS...]   ($WINEPREFIX, when set, wins over PREFIX)
set -euo pipefail

export WINEPREFIX=${WINEPREFIX:-$1}
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No installer of wine's .NET or HTML engines may pop up on a first run.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

if [ -x /usr/lib/wine/wine64 ]; then
    export WINELOADER=/usr/lib/wine/wine64
    exec /usr/lib/wine/wine64 "$@"
fi
exec wine "$@"
