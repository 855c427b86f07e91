// The X server's allocator, over the C library's.
#include <cstdlib>

#include "xsrv.h"

extern "C" void* Xalloc(unsigned long amount) { return malloc(amount ? amount : 1); }
extern "C" void* Xcalloc(unsigned long amount) { return calloc(1, amount ? amount : 1); }
extern "C" void* Xrealloc(void* ptr, unsigned long amount) { return realloc(ptr, amount ? amount : 1); }
extern "C" void Xfree(void* ptr) { free(ptr); }
