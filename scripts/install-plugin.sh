#!/usr/bin/env bash
# Installs the dependencies, builds the Release plug-in and copies VORQ.vst3 into the
# user's ~/.vst3 folder, where VST3 hosts look for plug-ins. Run it as yourself: it asks
# sudo only to install missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    # Started with sudo: build and install as the user who ran it, so that build/ and
    # the plug-in stay theirs.
    exec sudo -H -u "$SUDO_USER" bash scripts/install-plugin.sh
fi

build_dir=build/release
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --target VORQ_VST3 --parallel "$(nproc)"

destination="$HOME/.vst3"
mkdir -p "$destination"
rm -rf "$destination/VORQ.vst3"
cp -R "$build_dir/plugin/VORQ_artefacts/Release/VST3/VORQ.vst3" "$destination/"

echo "Installed $destination/VORQ.vst3"
