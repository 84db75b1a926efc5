# Cross-builds the plug-in for 64-bit Windows with Debian's MinGW-w64 (POSIX threads) and runs its
# programs under wine. The static codec libraries come from tools/windows-deps.sh, whose folder is
# passed as ZELVANO_WINDOWS_DEPS.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (toolchainPrefix x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${toolchainPrefix}-gcc-posix)
set (CMAKE_CXX_COMPILER ${toolchainPrefix}-g++-posix)
set (CMAKE_RC_COMPILER ${toolchainPrefix}-windres)

if (NOT ZELVANO_WINDOWS_DEPS)
    set (ZELVANO_WINDOWS_DEPS "$ENV{ZELVANO_WINDOWS_DEPS}")
endif()

# Try-compiles see the same variable.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELVANO_WINDOWS_DEPS)

set (CMAKE_FIND_ROOT_PATH /usr/${toolchainPrefix} ${ZELVANO_WINDOWS_DEPS})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# JUCE's package configuration is the Linux one; its native juceaide serves the cross build.
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Only system DLLs at run time: the compiler's own libraries and winpthread go in statically.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The zlib package has an import library beside the static one; the static one is wanted.
set (ZLIB_LIBRARY /usr/${toolchainPrefix}/lib/libz.a CACHE FILEPATH "")
set (ZLIB_INCLUDE_DIR /usr/${toolchainPrefix}/include CACHE PATH "")

# Programs of the build (the tests, their discovery) run under wine in the build's own prefix.
set (CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
