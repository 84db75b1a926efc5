#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need, when any is missing.
# Takes a second when everything is there already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git patch ccache
    juce-modules-source lv2-dev fst-dev libboost-dev
    libjpeg-dev libpng-dev zlib1g-dev fonts-roboto-unhinted
    libfreetype-dev libfontconfig1-dev libasound2-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libxi-dev     # open menus hear presses outside the window (XInput 2 raw events)
    libxtst-dev   # the window tests press and move through the X server (XTest)
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth
    openbox   # the window tests run the plug-in's windows under a window manager, as a desktop does
    # The Windows cross build (tools/windows-deps.sh fetches sources with dpkg-dev) and wine to test it
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine wine64
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
