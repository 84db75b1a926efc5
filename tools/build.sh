#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, installs it into ~/.vst3 and shows it running.
# Usage: tools/build.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
. tools/compiler-cache.sh

build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# Replace an older copy whole, so no file of it lingers in the new one.
bundle="$build/Zelvano_artefacts/RelWithDebInfo/VST3/Zelvano.vst3"
installed="$HOME/.vst3/Zelvano.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed.new"
cp -R "$bundle" "$installed.new"
rm -rf "$installed"
mv "$installed.new" "$installed"
echo "Installed $installed"
echo

# The first bars of the arrangement, played through the installed plug-in.
"$build/tools/host/zelvano_demo" "$installed" --bars 40 --mute PreChorus
