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
  xserver-xorg-core xserver-xorg-dev xserver-xorg-video-dummy libxrender-dev
  xfonts-base xfonts-75dpi xfonts-100dpi
)

# The 32-bit x86 build (cmake/i386.cmake): the multilib compiler and the :i386
# libraries of the module, the host, the emulator and their tests. libusb-dev
# does not co-install with its 64-bit self; its runtime library does, and the
# header is shared (cmake/i386-pkgconfig/libusb.pc).
I386_PACKAGES=(
  g++-multilib
  libusb-0.1-4:i386 libx11-dev:i386 libpixman-1-dev:i386 libpng-dev:i386
  libgtest-dev:i386 libgmock-dev:i386
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

updated=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
  $SUDO apt-get update
  updated=1
fi

missing=()
for p in "${PACKAGES[@]}" "${I386_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections || true
if [ "$updated" -eq 0 ]; then $SUDO apt-get update; fi
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
