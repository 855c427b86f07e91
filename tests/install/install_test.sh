#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The default build installs what a real Xorg loads: `cmake --install BUILD`,
# staged with DESTDIR and moved with --prefix, puts the module of the Xorg
# build made beside it (not the host's own) into modules/extensions, with
# ravixctl, dualwiz, the udev rule, the man pages and the documents; the
# uninstall target removes every file again.
#   install_test.sh BUILD
set -uo pipefail
build="$1"
sub="$build/xorg-install"
pkg-config --exists xorg-server || { echo "SKIP: no Xorg SDK, so no Xorg build to install"; exit 77; }
if grep -qx 'RAVIX_INSTALL_XORG_BUILD:BOOL=OFF' "$build/CMakeCache.txt"; then
  echo "SKIP: this build makes no Xorg build beside it (RAVIX_INSTALL_XORG_BUILD=OFF)"
  exit 77
fi

failures=0
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
# The build's prefix: the SDK's (/usr) unless one was given when the build
# was first configured.
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
sdk_prefix="$(pkg-config --variable=prefix xorg-server)"
moduledir="$(pkg-config --variable=moduledir xorg-server)"
moduledir="${moduledir#"$sdk_prefix"}"

# installed_in ROOT: the files an installation below ROOT must hold.
installed_in() {
  local root="$1" f
  check "the Xorg build's module in modules/extensions" cmp -s "$root$moduledir/extensions/libravixclone.so" "$sub/module/libravixclone.so"
  for f in bin/ravixctl lib/udev/rules.d/70-ravixclone.rules share/man/man1/ravixctl.1 share/man/man4/ravixclone.4 \
    share/doc/ravix/examples/20-ravixclone.conf share/doc/ravix/xorg.md share/doc/ravix/LICENSE; do
    check "$f is installed" test -f "$root/$f"
  done
  if [ -x "$sub/installer/dualwiz" ]; then
    check "dualwiz and its man page are installed" test -x "$root/bin/dualwiz" -a -f "$root/share/man/man1/dualwiz.1"
  fi
}

check "cmake --install with DESTDIR" env DESTDIR="$stage/dest" cmake --install "$build" >/dev/null
installed_in "$stage/dest$prefix"
check "the uninstall target with the same DESTDIR" env DESTDIR="$stage/dest" cmake --build "$build" --target uninstall >/dev/null
check "no file is left" test -z "$(find "$stage/dest" -type f)"

check "cmake --install --prefix" cmake --install "$build" --prefix "$stage/opt" >/dev/null
installed_in "$stage/opt"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
