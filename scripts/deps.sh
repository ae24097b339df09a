#!/usr/bin/env bash
# Installs the Debian packages Brimora needs that are not installed yet:
# with apt-get as root, with sudo apt-get otherwise. A second run installs nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation
  xvfb xauth imagemagick x11-utils xdotool
  desktop-file-utils appstream libxml2-utils shared-mime-info groff-base
)
if [ "${1:-}" = "--build-only" ]; then
  packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev fonts-liberation)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
else
  apt=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
