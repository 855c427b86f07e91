// SPDX-License-Identifier: MIT
/* Devices privates: per-object storage that modules reserve by key. A key is
 * the address of a module's static integer. */
#pragma once
#include "Xdefs.h"

typedef void* DevPrivateKey;

X15_BEGIN_DECLS
/* Reserves size bytes in every object of the kind the key is used with;
 * dixLookupPrivate then returns the address of that storage. */
Bool dixRequestPrivate(const DevPrivateKey key, unsigned size);
pointer dixLookupPrivate(PrivateRec** privates, const DevPrivateKey key);
pointer* dixLookupPrivateAddr(PrivateRec** privates, const DevPrivateKey key);
int dixSetPrivate(PrivateRec** privates, const DevPrivateKey key, pointer val);
void dixFreePrivates(PrivateRec* privates);
X15_END_DECLS
