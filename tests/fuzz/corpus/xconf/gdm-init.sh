#! /bin/sh
# SPDX-License-Identifier: MIT
### BEGIN INIT INFO
# Provides:          gdm
# Required-Start:    $local_fs $remote_fs
# Default-Start:     2 3 4 5
### END INIT INFO

set -e

PATH=/sbin:/bin:/usr/sbin:/usr/bin
DAEMON=/usr/sbin/gdm
test -x $DAEMON || exit 0
case "$1" in
  start) start-stop-daemon --start --quiet --exec $DAEMON ;;
  stop) start-stop-daemon --stop --quiet --exec $DAEMON ;;
esac
exit 0
