#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of this tree (ravixclone and dualwiz) and checks
# them with lintian, which must report no error.
#
#   package.sh OUT_DIR
#
# dpkg-buildpackage writes its results beside the source tree and its work
# files into it, so the tree (as git sees it, changes not yet committed
# included) is copied to OUT_DIR/src/ravix-VERSION first; the .deb files, the
# .changes file and lintian's report (lintian.txt) end up in OUT_DIR/src.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -eq 1 ] || { echo "usage: package.sh OUT_DIR" >&2; exit 2; }
out="$1"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

die() { echo "package: $*" >&2; exit 1; }

version="$(cat "$repo/VERSION")"
packaged="$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)"
[ "$packaged" = "$version" ] ||
  die "debian/changelog names version $packaged, VERSION $version: add a debian/changelog entry"

src="$out/src"
tree="$src/ravix-$version"
rm -rf "$src"
mkdir -p "$tree"
git -C "$repo" ls-files -z --cached --others --exclude-standard |
  (cd "$repo" && tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$tree"

echo "package: building in $tree"
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
  >"$src/build.log" 2>&1 || { tail -n 40 "$src/build.log" >&2; die "dpkg-buildpackage failed (log: $src/build.log)"; }

changes="$src/ravix_${version}_$(dpkg --print-architecture).changes"
[ -f "$changes" ] || die "no $changes"
status=0
lintian --fail-on error "$changes" >"$src/lintian.txt" 2>&1 || status=$?
cat "$src/lintian.txt"
[ "$status" -eq 0 ] || die "lintian reports errors (exit $status)"
echo "package: lintian reports no error; packages:"
ls "$src"/*.deb
