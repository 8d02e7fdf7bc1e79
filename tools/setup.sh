#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when
# any is missing. Does nothing when all are present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev
  libepoxy-dev libgl1-mesa-dri libegl1
  libopenal-dev libsndfile1-dev
  libenet-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  xvfb xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
