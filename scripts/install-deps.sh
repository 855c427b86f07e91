#!/usr/bin/env bash
# Installs every package the build, the tests, the demo and the benchmarks need
# on a Debian 12 machine. Safe to run again: it only asks apt for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libusb-dev libx11-dev libpixman-1-dev libpng-dev libgtk2.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  tshark xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils xterm
  xserver-xorg-core xserver-xorg-dev xserver-xorg-video-dummy
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections || true
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
