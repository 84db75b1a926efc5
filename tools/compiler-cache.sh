# Sourced by the build scripts after tools/setup.sh: when ccache is there, every compile goes through
# it, keyed on paths relative to the checkout, so another clone of the same sources (CI's, a second
# work tree) reuses what an earlier build compiled. A build folder configured before keeps its choice.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
fi
