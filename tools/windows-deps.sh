#!/usr/bin/env bash
# Cross-builds the static libjpeg-turbo and libpng that the Windows build links (Debian's JUCE leaves
# out its own copies), from Debian's source packages, into a folder kept outside every build folder.
# Runs once per machine: later calls find the stamp and return at once. Prints the folder.
# Usage: tools/windows-deps.sh
set -euo pipefail

# Writes deb-src entries for the machine's configured package sources into a private
# apt folder: the one-line entries of the list file and of the parts folder's *.list files into
# sources.list, the deb822 stanzas of its *.sources files into sources.list.d/machine.sources. Every
# enabled deb or deb-src entry becomes a deb-src entry with the same URIs, suites, components and
# options (signed-by), so a machine behind its own mirror or proxy fetches from there.
# Usage: deriveSourceEntries LIST_FILE PARTS_FOLDER APT_FOLDER
deriveSourceEntries()
{
    local list=$1 parts=$2 apt=$3
    local lists=() stanzas=() file
    if [ -f "$list" ]; then
        lists+=("$list")
    fi
    for file in "${parts:-/nonexistent}"/*.list "${parts:-/nonexistent}"/*.sources; do
        if [ -f "$file" ]; then
            case "$file" in
                *.list) lists+=("$file") ;;
                *) stanzas+=("$file") ;;
            esac
        fi
    done
    mkdir -p "$apt/sources.list.d"

    # One line an entry: type, optional [options], URI, suite, components; "#" starts a comment.
    cat /dev/null "${lists[@]}" | awk '
        {
            sub (/#.*/, "")
            if ($0 !~ /^[ \t]*deb(-src)?([ \t]|\[)/)
                next
            line = $0
            sub (/^[ \t]*deb(-src)?[ \t]*/, "", line)
            options = ""
            if (substr (line, 1, 1) == "[")
            {
                stop = index (line, "]")
                if (stop == 0)
                    next
                options = substr (line, 1, stop) " "
                line = substr (line, stop + 1)
            }
            n = split (line, fields, /[ \t]+/)
            entry = ""
            for (i = 1; i <= n; ++i)
                if (fields[i] != "")
                    entry = entry (entry == "" ? "" : " ") fields[i]
            # A disc cannot be read again later, and has no sources anyway.
            if (entry == "" || entry ~ /^cdrom:/ || (options entry) in seen)
                next
            seen[options entry] = 1
            print "deb-src " options entry
        }' > "$apt/sources.list"

    # deb822: stanzas apart by empty lines, field names in any case, continuation lines indented.
    if [ ${#stanzas[@]} -gt 0 ]; then
        for file in "${stanzas[@]}"; do
            sed -e '/^#/d' -e 's/^[[:space:]]*$//' "$file"
            echo
        done | awk '
            BEGIN { RS = ""; FS = "\n" }
            {
                packages = 0; enabled = 1; out = ""
                for (i = 1; i <= NF; ++i)
                {
                    line = $i
                    colon = index (line, ":")
                    if (line !~ /^[ \t]/ && colon > 0)
                    {
                        name = tolower (substr (line, 1, colon - 1))
                        value = " " substr (line, colon + 1) " "
                        gsub (/[ \t]+/, " ", value)
                        if (name == "types")
                        {
                            packages = value ~ / deb(-src)? /
                            line = "Types: deb-src"
                        }
                        else if (name == "enabled" && tolower (value) == " no ")
                            enabled = 0
                    }
                    out = out line "\n"
                }
                if (packages && enabled)
                    printf "%s%s", (printed++ ? "\n" : ""), out
            }' > "$apt/sources.list.d/machine.sources"
    fi

    [ -s "$apt/sources.list.d/machine.sources" ] || rm -f "$apt/sources.list.d/machine.sources"
}

# apt's options that read the package sources from the private folder and keep the lists and caches
# there; the machine's own configuration (proxies, keys) still applies and is never written.
# Usage: setPrivateAptOptions APT_FOLDER (sets the array aptOptions)
setPrivateAptOptions()
{
    local apt=$1
    aptOptions=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/sources.list.d"
                -o "Dir::State::lists=$apt/lists" -o "Dir::Cache=$apt/cache")
}

# The newest source version first; a mirror may lack it (a security update not yet there), then an older one.
# Usage: fetchSource PACKAGE (into the current folder)
fetchSource()
{
    local version
    for version in $(apt-cache "${aptOptions[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
        if apt-get "${aptOptions[@]}" source -qq "$1=$version" >/dev/null 2>&1; then
            return 0
        fi
    done
    echo "Cannot fetch the source package $1" >&2
    return 1
}

# Fetches the two source packages into the folder, through source entries derived from the machine's.
# Usage: fetchSources FOLDER
fetchSources()
{
    local work=$1 list= parts=
    local apt="$work/apt"
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    deriveSourceEntries "$list" "$parts" "$apt"

    if [ ! -s "$apt/sources.list" ] && [ ! -e "$apt/sources.list.d/machine.sources" ]; then
        echo "No package sources configured in $list or $parts to fetch source packages from" >&2
        return 1
    fi

    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    # As root, apt downloads as its own unprivileged user, which must reach the folders.
    chmod 755 "$work" "$apt"
    setPrivateAptOptions "$apt"

    # A source without source packages (another vendor's) fails here; the fetch below tells.
    apt-get "${aptOptions[@]}" update -qq >&2 || echo "Some package sources could not be read" >&2

    (cd "$work" && fetchSource libjpeg-turbo && fetchSource libpng1.6)
}

# Sourced (by its test) it only defines the functions.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then
    return 0
fi

cd "$(dirname "$0")/.."
root=$PWD

deps=${ZELVANO_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvano/mingw-w64-deps}
stamp="$deps/.built-2"   # raise the number when the way of building changes

if [ -f "$stamp" ]; then
    echo "$deps"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$deps"
mkdir -p "$deps"

fetchSources "$work"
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
