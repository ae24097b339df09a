#!/usr/bin/env bash
# Installs the Debian packages Brimora needs that are not installed yet:
# with apt-get as root, with sudo apt-get otherwise. A second run installs nothing.
#   (no argument)  what ./test needs: the build, the tests and the benchmarks
#   --build-only   what ./run needs: the build alone
#   --ci           what .ci/run needs: the tests' list, the formatter and clang-tidy
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation
  xvfb xauth imagemagick x11-utils xdotool
  desktop-file-utils appstream libxml2-utils shared-mime-info groff-base
)
case "${1:-}" in
  --build-only) packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev fonts-liberation) ;;
  # clang-tidy brings run-clang-tidy, which runs it over a compile database in parallel.
  --ci) packages+=(git clang-format clang-tidy) ;;
  "") ;;
  *) echo "usage: $0 [--build-only | --ci]" >&2; exit 2 ;;
esac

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
