#!/usr/bin/env bash
# Installs the dependencies, builds the Release plug-in and copies VORQ.vst3 into the
# user's ~/.vst3 folder, where VST3 hosts look for plug-ins. Run as root or with sudo:
# under sudo the plug-in goes to the invoking user's home.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

build_dir=build/release
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --target VORQ_VST3 --parallel "$(nproc)"

target_user="${SUDO_USER:-$(id -un)}"
target_home="$(getent passwd "$target_user" | cut -d: -f6)"
destination="$target_home/.vst3"

mkdir -p "$destination"
rm -rf "$destination/VORQ.vst3"
cp -R "$build_dir/plugin/VORQ_artefacts/Release/VST3/VORQ.vst3" "$destination/"
chown -R "$target_user": "$destination"

echo "Installed $destination/VORQ.vst3"
