#!/usr/bin/env bash
# Installs every system package KORVEL needs (idempotent) and builds it with all cores.
# Usage: scripts/setup.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"

packages=(
  build-essential cmake pkg-config
  libeigen3-dev
  qtbase5-dev qtbase5-dev-tools
  libvtk9-dev libvtk9-qt-dev
  libnlopt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsharp-dev  # benchmarks only: a reference synthesis beside ours
  xvfb xauth libgl1-mesa-dri
  x11-utils bc
  python3  # writes and checks the example shapes
  locales  # the tests build a decimal-comma locale with localedef
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
