#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real Xorg with the dummy video driver, the ravixclone module and the
# dongle emulator, for trying the mirror with real X clients.
#
#   xorg-session.sh start [options]   start a server; prints DISPLAY=:N and LOG=...
#   xorg-session.sh snapshot OUT.png  save what the dongle's monitor shows
#   xorg-session.sh ctl COMMAND...    any command of the emulator's control
#                                     socket (status, unplug, replug, fault ...)
#   xorg-session.sh stop              end the server; the log stays
#   xorg-session.sh log               print the log's path
#
# Options of start:
#   --run DIR        session directory (default $RAVIX_XORG_RUN or
#                    /tmp/ravix-xorg-session); snapshot, ctl, stop and log
#                    take it too
#   --build DIR      build directory with module/libravixclone.so (default
#                    $RAVIX_XORG_BUILD or <repo>/build-xorg)
#   --no-module      leave the module out (a reference run of the same server)
#   --installed ROOT the module as installed below ROOT (a staged install or
#                    an unpacked package): ROOT's module directory comes first
#                    on the module path and the server reads ROOT's
#                    etc/X11/xorg.conf.d, whose snippet loads the module
#   --no-emulator    do not preload the dongle emulator
#   --depth N        colour depth of the screen (default 24)
#   --modes "A B"    modes of the screen, the first one current (default 1024x768)
#   --virtual WxH    a Virtual line in the Display subsection
#   --defer MS       the module's deferred update mode: its SubSection
#                    "ravixclone" in the Module section with
#                    Option "DeferUpdateTime" "MS" (written as given, so a
#                    test may hand the module a value it must refuse)
#   --vnc PORT       load the TigerVNC Xorg module as well (Load "vnc",
#                    package tigervnc-xorg-extension), serving RFB on
#                    localhost:PORT without authentication (SecurityTypes
#                    None): a peer of the mirror for bench/mirror_compare.sh
#
# Files come from the environment when set: RAVIX_XORG_MODULE (the module),
# RAVIX_USBEMU (the emulator's libusbemu.so), RAVIX_EMU_CTL (its
# ravix-emu-ctl). Otherwise they are looked for in the build directory, then
# in the x15 build (<repo>/build). RAVIX_EMU_* variables of the caller
# (devices, faults, wire, pcap) reach the emulator unchanged.
#
# The session directory holds xorg.conf, modules/ (the module first on the
# module path), emu/ (the emulator's control socket), Xorg.log, the server's
# stdout and stderr (server.out) and session.env with DISPLAY, PID and LOG.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
run="${RAVIX_XORG_RUN:-/tmp/ravix-xorg-session}"
build="${RAVIX_XORG_BUILD:-$repo/build-xorg}"
with_module=1
installed=""
with_emulator=1
depth=24
modes="1024x768"
virtual=""
defer=""
vnc_port=""
start_timeout=30
stop_timeout=15

die() { echo "xorg-session: $*" >&2; exit 1; }

# The first of the given files that exists.
first_file() {
  for f in "$@"; do
    if [ -n "$f" ] && [ -e "$f" ]; then echo "$f"; return 0; fi
  done
  return 1
}

load_session() {
  [ -f "$run/session.env" ] || die "no session in $run"
  # shellcheck disable=SC1091
  . "$run/session.env"
}

server_alive() { [ -n "${PID:-}" ] && kill -0 "$PID" 2>/dev/null; }

# The control tool of the build the session was started from (session.env's
# BUILD), so that snapshot and ctl need no --build of their own.
emu_ctl() {
  local ctl
  ctl="$(first_file "${RAVIX_EMU_CTL:-}" "${BUILD:-$build}/emulator/ravix-emu-ctl" \
    "$repo/build/emulator/ravix-emu-ctl")" ||
    die "ravix-emu-ctl not found (build the emulator or set RAVIX_EMU_CTL)"
  "$ctl" -d "$run/emu" -w 5 "$@"
}

sdk_module_dir() {
  pkg-config --variable=moduledir xorg-server 2>/dev/null || echo /usr/lib/xorg/modules
}

write_config() {
  local module_line="" module_path="$run/modules"
  [ "$with_module" = 1 ] && module_line='    Load "ravixclone"'
  # The module's options go into its own SubSection, which loads it as well.
  [ -n "$defer" ] && module_line="    SubSection \"ravixclone\"
        Option \"DeferUpdateTime\" \"$defer\"
    EndSubSection"
  local vnc_options=""
  if [ -n "$vnc_port" ]; then
    module_line="${module_line:+$module_line
}    Load \"vnc\""
    vnc_options="    Option \"SecurityTypes\" \"None\"
    Option \"rfbport\" \"$vnc_port\"
    Option \"localhost\" \"1\""
  fi
  [ -n "$installed" ] && module_path="$installed$(sdk_module_dir)"
  # With --installed the installed snippet's Module section loads the module:
  # the server keeps a single Module section, and one here would hide it.
  local module_section="Section \"Module\"
$module_line
EndSection"
  [ -n "$installed" ] && module_section=""
  local mode_list="" m
  for m in $modes; do mode_list="$mode_list \"$m\""; done
  local virtual_line=""
  [ -n "$virtual" ] && virtual_line="        Virtual ${virtual%x*} ${virtual#*x}"
  cat >"$run/xorg.conf" <<EOF
Section "Files"
    ModulePath "$module_path,$(sdk_module_dir)"
EndSection

$module_section

Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection

Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection

Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth $depth
$vnc_options
    SubSection "Display"
        Depth $depth
        Modes$mode_list
$virtual_line
    EndSubSection
EndSection
EOF
}

cmd_start() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --build) build="$2"; shift 2 ;;
      --no-module) with_module=0; shift ;;
      --installed) installed="$2"; shift 2 ;;
      --no-emulator) with_emulator=0; shift ;;
      --depth) depth="$2"; shift 2 ;;
      --modes) modes="$2"; shift 2 ;;
      --virtual) virtual="$2"; shift 2 ;;
      --defer) defer="$2"; shift 2 ;;
      --vnc) vnc_port="$2"; shift 2 ;;
      *) die "unknown option $1" ;;
    esac
  done
  if [ -n "$defer" ]; then
    case "$defer" in *'"'*|*$'\n'*) die "--defer $defer: no quotes or line breaks in the value" ;; esac
    [ "$with_module" = 1 ] || die "--defer is an option of the module; --no-module leaves it out"
    # The installed snippet's Module section is the one in force there.
    [ -z "$installed" ] || die "--defer writes the session's own Module section; --installed uses the installed one"
  fi
  if [ -n "$vnc_port" ]; then
    case "$vnc_port" in '' | *[!0-9]*) die "--vnc $vnc_port: a port number" ;; esac
    [ -z "$installed" ] || die "--vnc writes the session's own Module section; --installed uses the installed one"
  fi
  [ "$(id -u)" -eq 0 ] || die "Xorg with the dummy driver needs root here"
  command -v Xorg >/dev/null || die "Xorg is not installed"

  if [ -f "$run/session.env" ]; then
    load_session
    server_alive && die "a server of this session still runs (pid $PID); stop it first"
  fi
  mkdir -p "$run"
  run="$(cd "$run" && pwd)"
  rm -rf "$run/modules" "$run/emu"
  mkdir -p "$run/modules" "$run/emu"
  rm -f "$run/session.env" "$run/Xorg.log" "$run/Xorg.log.old" "$run/server.out" "$run/displayfd"

  local configdir=()
  if [ -n "$installed" ]; then
    installed="$(cd "$installed" && pwd)" || die "no directory $installed"
    [ -d "$installed/etc/X11/xorg.conf.d" ] || die "$installed has no etc/X11/xorg.conf.d"
    configdir=(-configdir "$installed/etc/X11/xorg.conf.d")
  elif [ "$with_module" = 1 ]; then
    local module
    module="$(first_file "${RAVIX_XORG_MODULE:-}" "$build/module/libravixclone.so")" ||
      die "libravixclone.so not found in $build/module (configure with -DRAVIX_PLATFORM=xorg and build, or set RAVIX_XORG_MODULE)"
    ln -s "$(cd "$(dirname "$module")" && pwd)/$(basename "$module")" "$run/modules/libravixclone.so"
  fi
  local preload=""
  if [ "$with_emulator" = 1 ]; then
    preload="$(first_file "${RAVIX_USBEMU:-}" "$build/emulator/libusbemu.so" "$repo/build/emulator/libusbemu.so")" ||
      die "libusbemu.so not found (build the emulator or set RAVIX_USBEMU)"
    preload="$(cd "$(dirname "$preload")" && pwd)/$(basename "$preload")"
  fi
  write_config

  # The server picks a free display itself and writes its number to the
  # pipe once clients can connect.
  mkfifo "$run/displayfd"
  (
    cd "$run"
    if [ -n "$preload" ]; then
      export LD_PRELOAD="$preload" RAVIX_EMU_CONTROL="$run/emu"
    fi
    exec setsid Xorg -displayfd 3 -noreset -nolisten tcp -novtswitch \
      -config "$run/xorg.conf" ${configdir[@]+"${configdir[@]}"} -logfile "$run/Xorg.log" \
      3>"$run/displayfd" </dev/null >"$run/server.out" 2>&1
  ) &
  local pid=$!
  local display=""
  read -r -t "$start_timeout" display <"$run/displayfd" || true
  rm -f "$run/displayfd"
  if [ -z "$display" ] || ! kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    echo "xorg-session: the server did not start; its log: $run/Xorg.log" >&2
    tail -n 20 "$run/server.out" >&2 2>/dev/null || true
    exit 1
  fi
  cat >"$run/session.env" <<EOF
DISPLAY=:$display
PID=$pid
LOG=$run/Xorg.log
BUILD=$(cd "$build" 2>/dev/null && pwd || echo "$build")
EOF
  echo "DISPLAY=:$display"
  echo "LOG=$run/Xorg.log"
}

cmd_stop() {
  load_session
  if server_alive; then
    kill -TERM "$PID"
    local waited=0
    while server_alive && [ "$waited" -lt $((stop_timeout * 10)) ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    if server_alive; then
      echo "xorg-session: the server did not end within ${stop_timeout}s; killing it" >&2
      kill -KILL "$PID" 2>/dev/null || true
    fi
  fi
  echo "LOG=$LOG"
}

cmd_snapshot() {
  [ $# -eq 1 ] || die "usage: snapshot OUT.png"
  load_session
  server_alive || die "the server of this session is not running"
  local out="$1"
  case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
  emu_ctl snapshot "$out" >/dev/null || die "the emulator did not save $out"
  echo "$out"
}

cmd_ctl() {
  load_session
  server_alive || die "the server of this session is not running"
  emu_ctl "$@"
}

# The comment at the top of this file, from its first line of text to the
# first line that is not a comment.
usage() {
  sed -n '3,/^[^#]/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'
}

main() {
  [ $# -ge 1 ] || { usage; exit 2; }
  local cmd="$1"
  shift
  # --run DIR may stand anywhere; the other options belong to start.
  local args=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--run" ]; then
      [ $# -ge 2 ] || die "--run needs a directory"
      run="$2"
      shift 2
    else
      args+=("$1")
      shift
    fi
  done
  set -- ${args[@]+"${args[@]}"}
  case "$cmd" in
    start) cmd_start "$@" ;;
    stop) cmd_stop ;;
    snapshot) cmd_snapshot "$@" ;;
    ctl) cmd_ctl "$@" ;;
    log) load_session; echo "$LOG" ;;
    *) die "unknown command $cmd (start, snapshot, ctl, stop, log)" ;;
  esac
}

main "$@"
