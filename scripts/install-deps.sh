#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs on a Debian 12 machine the packages that the named targets need,
# and only those; says what it installs. Safe to run again: it only asks apt
# for what is missing.
#
#   install-deps.sh TARGET...      install what the targets need
#   install-deps.sh --list TARGET  print the packages, install nothing
#
# Targets (the make targets of the same names call them):
#   build    compilers, CMake and the libraries of the programs and tests
#   install  build and the Xorg SDK: what make and make install build with
#   test     build, GoogleTest, Xvfb and xdotool (the dualwiz window tests)
#   demo     build, the Xorg 21.1 server and SDK, the dummy driver, the demo's clients
#   xorg     demo and test, and the clients and fonts of the Xorg tests
#   asan     test (the sanitizers come with the compiler)
#   tsan     test, for the ThreadSanitizer build
#   i386     build, the i386 architecture, the multilib compiler and :i386 libraries
#   fuzz     build, clang and its fuzzing runtime
#   bench    xorg, Google Benchmark, and the peers of the mirror comparison: the
#            TigerVNC Xorg module and x11vnc (bench/mirror_compare.sh)
#   package  the Debian packaging tools, lintian, man, and xorg for the load test
#   lint     shellcheck and clang-format
#   ci       every target, and tshark (the capture test reads pcap files with it)
set -euo pipefail

build_packages() {
  echo build-essential cmake pkg-config
  echo libusb-dev libx11-dev libpixman-1-dev libpng-dev libgtk2.0-dev
}

# The packages of one target, one a line.
packages_of() {
  case "$1" in
    build) build_packages ;;
    install) build_packages; echo xserver-xorg-dev ;;
    test | asan | tsan) build_packages; echo libgtest-dev libgmock-dev xvfb xauth xdotool ;;
    demo)
      build_packages
      echo xserver-xorg-core xserver-xorg-dev xserver-xorg-video-dummy
      echo x11-apps x11-xserver-utils xterm xdotool
      ;;
    # The X core fonts: x11perf's text tests load them by name.
    xorg) packages_of demo; packages_of test; echo x11-utils libxrender-dev xfonts-base xfonts-75dpi xfonts-100dpi ;;
    i386)
      build_packages
      # The 32-bit x86 build (cmake/i386.cmake): the multilib compiler and the
      # :i386 libraries of the module, the host, the emulator and their tests.
      # libusb-dev does not co-install with its 64-bit self; its runtime library
      # does, and the header is shared (cmake/i386-pkgconfig/libusb.pc).
      echo g++-multilib libusb-0.1-4:i386 libx11-dev:i386 libpixman-1-dev:i386
      echo libpng-dev:i386 libxrender-dev:i386 libgtest-dev:i386 libgmock-dev:i386
      ;;
    fuzz) build_packages; echo clang libclang-rt-14-dev ;;
    bench) packages_of xorg; echo libbenchmark-dev tigervnc-xorg-extension x11vnc ;;
    package)
      packages_of demo
      echo debhelper dpkg-dev lintian man-db git
      ;;
    lint) echo shellcheck git man-db clang-format ;;
    ci)
      local t
      for t in test install demo xorg asan tsan i386 fuzz bench package lint; do packages_of "$t"; done
      echo tshark
      ;;
    *) echo "install-deps: unknown target '$1' (build install test demo xorg asan tsan i386 fuzz bench package lint ci)" >&2
       return 1 ;;
  esac
}

list_only=0
if [ "${1:-}" = "--list" ]; then
  list_only=1
  shift
fi
[ $# -ge 1 ] || { echo "usage: install-deps.sh [--list] TARGET..." >&2; exit 2; }

wanted=()
for target in "$@"; do
  mapfile -t -O "${#wanted[@]}" wanted < <(packages_of "$target" | tr ' ' '\n' | sed '/^$/d')
done
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
if [ "$list_only" = 1 ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
what="$*"

updated=0
if printf '%s\n' "${wanted[@]}" | grep -q ':i386$' &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: for $what: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
  $SUDO apt-get update
  updated=1
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: for $what: all ${#wanted[@]} packages present"
  exit 0
fi

echo "install-deps: for $what: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -qx tshark; then
  # tshark asks whether ordinary users may capture; they may not.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | $SUDO debconf-set-selections
fi
# Another apt or dpkg may hold the lock for a while: apt waits for it.
if [ "$updated" -eq 0 ]; then $SUDO apt-get -o DPkg::Lock::Timeout=600 update; fi
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
