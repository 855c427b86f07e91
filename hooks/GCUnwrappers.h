// SPDX-License-Identifier: MIT
// The scope records of one call through a hooked GC: for its length the GC
// carries the tables the hooks replaced; at its end the tables the wrapped
// layer left in the GC are saved again (a validation may choose new ops) and
// the hooks' tables go back in.
#pragma once
#include "hooks/HookRecords.h"
#include "xsrv.h"

// One call of a GC function.
struct GCFuncUnwrapper {
    GCPtr gc;
    RavixCloneGCRec* rec;
};

// One drawing operation.
struct GCOpUnwrapper {
    GCPtr gc;
    RavixCloneGCRec* rec;
    SavedGCFuncs entryFuncs;  // the GC's funcs at entry: the hooks' table
    ScreenPtr pScreen;        // the drawable's screen
};

extern "C" {
void GCFuncUnwrapperInit(GCFuncUnwrapper* u, GCPtr gc);
void GCFuncUnwrapperExit(GCFuncUnwrapper* u);
void GCOpUnwrapperInit(GCOpUnwrapper* u, DrawablePtr drawable, GCPtr gc);
void GCOpUnwrapperFree(GCOpUnwrapper* u);
}

// The two scopes, closed on every way out of the wrapper.
class GCFuncScope {
public:
    explicit GCFuncScope(GCPtr gc) { GCFuncUnwrapperInit(&u_, gc); }
    ~GCFuncScope() { GCFuncUnwrapperExit(&u_); }
    GCFuncScope(const GCFuncScope&) = delete;
    GCFuncScope& operator=(const GCFuncScope&) = delete;
    RavixCloneGCRec* rec() const { return u_.rec; }

private:
    GCFuncUnwrapper u_;
};

class GCOpScope {
public:
    GCOpScope(DrawablePtr drawable, GCPtr gc) { GCOpUnwrapperInit(&u_, drawable, gc); }
    ~GCOpScope() { GCOpUnwrapperFree(&u_); }
    GCOpScope(const GCOpScope&) = delete;
    GCOpScope& operator=(const GCOpScope&) = delete;
    ScreenPtr screen() const { return u_.pScreen; }

private:
    GCOpUnwrapper u_;
};
