#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a user gets them: unpacked into a scratch root
# (dpkg -x), they hold the module in modules/extensions, the xorg.conf.d
# snippet as a conffile, a udev rule that grants the dongle (vendor 0x0711)
# to the user at the seat, man pages that render, and a ravixctl that prints
# the project's version and has no emulator. Then a real Xorg loads the module
# from the scratch root through the snippet, the emulator standing in for the
# dongle, and the dongle shows the demo desktop pixel for pixel (skipped
# without root or Xorg).
#   package_test.sh DEB_DIR XORG_BUILD
#   DEB_DIR: where make package left the packages (their .deb files are in
#   DEB_DIR/src); XORG_BUILD: the Xorg build, for the emulator and picture tools.
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
[ $# -eq 2 ] || { echo "usage: package_test.sh DEB_DIR XORG_BUILD" >&2; exit 2; }
debs="$(cd "$1" && pwd)/src"
BUILD="$(cd "$2" && pwd)"
TOOLS="$BUILD/tests/xorg"
# shellcheck source=tests/xorg/session_lib.sh
. "$REPO/tests/xorg/session_lib.sh"

version="$(cat "$REPO/VERSION")"
arch="$(dpkg --print-architecture)"
module_deb="$debs/ravixclone_${version}_$arch.deb"
wizard_deb="$debs/dualwiz_${version}_$arch.deb"
if [ ! -f "$module_deb" ] || [ ! -f "$wizard_deb" ]; then
  echo "FAIL: no packages in $debs (make package)"
  exit 1
fi

root="$(dirname "$debs")/root"
rm -rf "$root"
mkdir -p "$root"
if ! dpkg -x "$module_deb" "$root" || ! dpkg -x "$wizard_deb" "$root"; then
  echo "FAIL: dpkg -x"
  exit 1
fi

MODULE="$root$(pkg-config --variable=moduledir xorg-server)/extensions/libravixclone.so"
snippet=/etc/X11/xorg.conf.d/20-ravixclone.conf
rule="$root/usr/lib/udev/rules.d/70-ravixclone.rules"

check "the module is in modules/extensions" test -f "$MODULE"
check "the snippet is the project's" cmp -s "$root$snippet" "$REPO/dist/xorg.conf.d/20-ravixclone.conf"
check "the snippet is a conffile" bash -c "dpkg-deb -I '$module_deb' conffiles | grep -qx '$snippet'"
check "ravixctl and dualwiz are there" test -x "$root/usr/bin/ravixctl" -a -x "$root/usr/bin/dualwiz"

# The rule's match keys and assignments, evaluated for a device with the
# given subsystem, device type and vendor id as sysfs gives them: prints the
# tags the rule adds (nothing when it does not match).
rule_tags() {
  local subsystem="$1" devtype="$2" vendor="$3"
  awk -v SUBSYSTEM="$subsystem" -v DEVTYPE="$devtype" -v VENDOR="$vendor" '
    /^[ \t]*#/ || /^[ \t]*$/ { next }
    {
      matched = 1; tags = ""
      n = split($0, parts, /,[ \t]*/)
      for (i = 1; i <= n; i++) {
        p = parts[i]; gsub(/^[ \t]+|[ \t]+$/, "", p)
        if (match(p, /^[A-Za-z{}]+==/)) {
          key = substr(p, 1, RLENGTH - 2); value = substr(p, RLENGTH + 1); gsub(/"/, "", value)
          have = key == "SUBSYSTEM" ? SUBSYSTEM : key == "ENV{DEVTYPE}" ? DEVTYPE : \
                 key == "ATTR{idVendor}" ? VENDOR : "(unknown key " key ")"
          if (have != value) matched = 0
        } else if (match(p, /^TAG\+=/)) {
          value = substr(p, RLENGTH + 1); gsub(/"/, "", value); tags = tags value " "
        }
      }
      if (matched) printf "%s", tags
    }' "$rule"
}

rule_grants() { [ "$(rule_tags "$@")" = "uaccess " ]; }
rule_ignores() { [ -z "$(rule_tags "$@")" ]; }
check "the udev rule grants the dongle (vendor 0711) to the seat's user" rule_grants usb usb_device 0711
check "the udev rule leaves other vendors alone" rule_ignores usb usb_device 0712
check "the udev rule leaves the dongle's interfaces alone" rule_ignores usb usb_interface 0711
check "the udev rule leaves other subsystems alone" rule_ignores tty "" 0711
# 71-seat.rules and 73-seat-late.rules hand uaccess-tagged nodes to the
# session's user: the tag has to be there before they run.
check "the udev rule runs before 71-seat.rules" \
  test "$(printf '%s\n' 70-ravixclone.rules 71-seat.rules 73-seat-late.rules | LC_ALL=C sort | head -n 1)" = 70-ravixclone.rules

renders() {
  local page="$1" warnings
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME'
}
for page in man1/ravixctl.1.gz man1/dualwiz.1.gz man4/ravixclone.4.gz; do
  check "$page renders without warnings" renders "$root/usr/share/man/$page"
  check "$page names version $version" bash -c "zcat '$root/usr/share/man/$page' | grep -q '^\.TH .*\"ravix $version\"'"
done

check "ravixctl --version prints $version" test "$("$root/usr/bin/ravixctl" --version)" = "ravixctl $version"
check "the installed ravixctl offers no --emulate" bash -c "! '$root/usr/bin/ravixctl' --help | grep -q emulate"
check "the installed ravixctl refuses --emulate" bash -c "'$root/usr/bin/ravixctl' --emulate probe 2>/dev/null; test \$? -eq 2"
check "the installed ravixctl lists the modes" bash -c "'$root/usr/bin/ravixctl' modes | grep -q '^   22  1024x768 '"

if [ "$(id -u)" -ne 0 ] || ! command -v Xorg >/dev/null; then
  echo "SKIP: the module in a real Xorg (needs root and Xorg)"
  finish
fi

out="$(dirname "$debs")/xorg"
rm -rf "$out"
demo_status=0
bash "$REPO/scripts/demo-xorg.sh" "$out" "$BUILD" --installed "$root" || demo_status=$?
LOG="$out/xorg-session/Xorg.log"
check "Xorg reads the package's xorg.conf.d" log_has "$LOG" "Using config directory: \"$root/etc/X11/xorg.conf.d\""
check "Xorg loads the package's module" log_has "$LOG" "Loading $MODULE"
check "the mirror starts" log_has "$LOG" 'RavixDongleInit: ravix dongle set mode done'
check "the dongle shows the demo desktop pixel for pixel" test "$demo_status" -eq 0
check "the server ends cleanly" log_has "$LOG" 'Server terminated successfully'
finish
