#!/usr/bin/env bash
# Installs the Debian packages that building and testing VORQ need, skipping those
# already present. Runs apt-get as root, or through sudo for another user.
set -euo pipefail

packages=(juce-modules-source juce-tools cmake g++ make pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xauth)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
