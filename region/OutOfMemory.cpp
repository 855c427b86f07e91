// SPDX-License-Identifier: MIT
#include "region/OutOfMemory.h"

#include "xsrv.h"

// Writes the failing function's name and requested byte count to the X server log, then returns
// normally.
void logOutOfMemory(const char* function, unsigned long long bytes) {
    xf86Msg(X_ERROR, "KVQ: %s: out of memory (%llu bytes)\n", function, bytes);
}
