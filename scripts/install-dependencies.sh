#!/usr/bin/env bash
# Installs the Debian packages that building and testing VORQ need. Nothing is elevated
# when every package is present; otherwise apt-get runs directly as root, or through
# sudo for any other user.
set -euo pipefail

packages=(juce-modules-source juce-tools cmake g++ make pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev libexpat1-dev xvfb)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "VORQ needs Debian packages that are not installed: ${missing[*]}" >&2
    echo "This user is not root and sudo is not available. Install them as root with" >&2
    echo "    apt-get install ${missing[*]}" >&2
    echo "and run this command again." >&2
    exit 1
fi

echo "Installing the missing packages: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
