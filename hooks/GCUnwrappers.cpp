// SPDX-License-Identifier: MIT
// Taking the hooks' tables out of a GC for one call and putting them back.
#include "hooks/GCUnwrappers.h"

#include "hooks/GCHooks.h"

extern "C" {

void GCFuncUnwrapperInit(GCFuncUnwrapper* u, GCPtr gc) {
    u->gc = gc;
    u->rec = ravixCloneGCRecOf(gc);
    gc->funcs = u->rec->savedFuncs;
    if (u->rec->savedOps) gc->ops = u->rec->savedOps;
}

void GCFuncUnwrapperExit(GCFuncUnwrapper* u) {
    u->rec->savedFuncs = u->gc->funcs;
    u->gc->funcs = &ravixCloneGCFuncs;
    if (u->rec->savedOps) {
        u->rec->savedOps = u->gc->ops;
        u->gc->ops = &ravixCloneGCOps;
    }
}

void GCOpUnwrapperInit(GCOpUnwrapper* u, DrawablePtr drawable, GCPtr gc) {
    u->gc = gc;
    u->rec = ravixCloneGCRecOf(gc);
    u->entryFuncs = gc->funcs;
    u->pScreen = drawable->pScreen;
    gc->funcs = u->rec->savedFuncs;
    gc->ops = u->rec->savedOps;
}

void GCOpUnwrapperFree(GCOpUnwrapper* u) {
    u->rec->savedOps = u->gc->ops;
    u->gc->funcs = u->entryFuncs;
    u->gc->ops = &ravixCloneGCOps;
}

}  // extern "C"
