#!/usr/bin/env bash
# Cross-builds the static libjpeg-turbo and libpng that the Windows build links (Debian's JUCE leaves
# out its own copies), from Debian's source packages, into a folder kept outside every build folder.
# Runs once per machine: later calls find the stamp and return at once. Prints the folder.
# Usage: tools/windows-deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

deps=${ZELVANO_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvano/mingw-w64-deps}
stamp="$deps/.built-2"   # raise the number when the way of building changes

if [ -f "$stamp" ]; then
    echo "$deps"
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

# apt-get source needs deb-src entries; the system's own list has none by default.
if ! apt-get source --print-uris -qq libjpeg-turbo >/dev/null 2>&1; then
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/zelvano-sources.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    "${sudo_cmd[@]}" apt-get update -qq
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$deps"
mkdir -p "$deps"

# The newest source version first; a mirror may lack it (a security update not yet there), then an older one.
fetchSource()
{
    local version
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
        if (cd "$work" && apt-get source -qq "$1=$version" >/dev/null 2>&1); then
            return 0
        fi
    done
    echo "Cannot fetch the source package $1" >&2
    return 1
}

fetchSource libjpeg-turbo
fetchSource libpng1.6
jpegSource=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
pngSource=$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs=${ZELVANO_JOBS:-$(nproc)}

cmake -S "$jpegSource" -B "$work/jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR= -Wno-dev >/dev/null
cmake --build "$work/jpeg" --parallel "$jobs" --target jpeg-static >/dev/null

cmake -S "$pngSource" -B "$work/png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR= -Wno-dev >/dev/null
cmake --build "$work/png" --parallel "$jobs" --target png_static >/dev/null

mkdir -p "$deps/include" "$deps/lib"
cp "$jpegSource"/{jmorecfg.h,jerror.h,jpegint.h} "$work/jpeg/jconfig.h" "$deps/include/"
cp "$jpegSource/jpeglib.h" "$deps/include/jpeglib-turbo.h"

# JUCE includes jpeglib.h inside a namespace of its own and takes the type boolean from there, but
# jmorecfg.h leaves it to MinGW's rpcndr.h, which declares it globally. Same type, now in both.
cat > "$deps/include/jpeglib.h" <<'SHIM'
#ifdef __cplusplus
typedef unsigned char boolean;
#endif
#include "jpeglib-turbo.h"
SHIM
cp "$work/jpeg/libjpeg.a" "$deps/lib/"
cp "$pngSource"/{png.h,pngconf.h} "$work/png/pnglibconf.h" "$deps/include/"
cp "$work/png/libpng16.a" "$deps/lib/"
ln -s libpng16.a "$deps/lib/libpng.a"

# Boost is used for its headers only; they are shared with the Linux build, without the rest of
# /usr/include, which must not meet MinGW's own C library headers.
mkdir -p "$deps/boost-include"
ln -s /usr/include/boost "$deps/boost-include/boost"

touch "$stamp"
echo "$deps"
