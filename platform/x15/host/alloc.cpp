// SPDX-License-Identifier: MIT
// The X server's allocator, over the C library's. A test can make it fail
// after a number of calls, as a server out of memory would.
#include <cstdlib>

#include "state.h"

namespace {
bool refuse() {
    long& left = x15host::faults().xallocFailAfter;
    if (left < 0) return false;
    if (left == 0) return true;
    --left;
    return false;
}
}  // namespace

extern "C" void* Xalloc(unsigned long amount) { return refuse() ? nullptr : malloc(amount ? amount : 1); }
extern "C" void* Xcalloc(unsigned long amount) { return refuse() ? nullptr : calloc(1, amount ? amount : 1); }
extern "C" void* Xrealloc(void* ptr, unsigned long amount) {
    return refuse() ? nullptr : realloc(ptr, amount ? amount : 1);
}
extern "C" void Xfree(void* ptr) { free(ptr); }
