// SPDX-License-Identifier: MIT
#include "region/OutOfMemory.h"

#include "log/RepeatingLine.h"
#include "xsrv.h"

void logOutOfMemory(const char* function, unsigned long long bytes) {
    RAVIX_LOG_REPEATING("KVQ: %s: out of memory (%llu bytes)\n", function, bytes);
}
