#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: check_exports.sh LIBRARY NAME...
# Fails unless every NAME is a defined dynamic symbol of LIBRARY, exported
# under exactly that (unmangled) name.
lib=$1
shift
defined=$(nm -D --defined-only "$lib" | awk '{print $NF}') || exit 1
missing=0
for name in "$@"; do
    if ! printf '%s\n' "$defined" | grep -qx "$name"; then
        echo "not exported: $name"
        missing=1
    fi
done
exit $missing
