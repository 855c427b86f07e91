// SPDX-License-Identifier: MIT
// The hooks' GC functions. Each runs the GC's own function with the GC's
// own tables in place; validation also decides whether the GC's drawing is
// watched: only drawing into a viewable window with something visible is.
#include "hooks/GCHooks.h"
#include "hooks/GCUnwrappers.h"

namespace {

// Where drawing into the window can land: the inside with its children
// (IncludeInferiors) or the inside alone; null when the window is not shown.
RegionPtr visibleClip(GCPtr gc, DrawablePtr drawable) {
    if (drawable->type != DRAWABLE_WINDOW) return nullptr;
    WindowPtr window = reinterpret_cast<WindowPtr>(drawable);
    if (!window->viewable) return nullptr;
    return gc->subWindowMode == IncludeInferiors ? &window->borderClip : &window->clipList;
}

constexpr GCFuncs makeFuncs() {
    GCFuncs f{};
    f.ValidateGC = ravixCloneValidateGC;
    f.ChangeGC = ravixCloneChangeGC;
    f.CopyGC = ravixCloneCopyGC;
    f.DestroyGC = ravixCloneDestroyGC;
    f.ChangeClip = ravixCloneChangeClip;
    f.DestroyClip = ravixCloneDestroyClip;
    f.CopyClip = ravixCloneCopyClip;
    return f;
}

}  // namespace

extern "C" {

GCFuncs ravixCloneGCFuncs = makeFuncs();

void ravixCloneValidateGC(GCPtr pGC, unsigned long changes, DrawablePtr pDrawable) {
    GCFuncScope scope(pGC);
    (*pGC->funcs->ValidateGC)(pGC, changes, pDrawable);
    RavixCloneGCRec* rec = scope.rec();
    rec->savedOps = nullptr;
    if (RegionPtr clip = visibleClip(pGC, pDrawable))
        if (REGION_NOTEMPTY(clip)) rec->savedOps = pGC->ops;
}

void ravixCloneChangeGC(GCPtr pGC, unsigned long mask) {
    GCFuncScope scope(pGC);
    (*pGC->funcs->ChangeGC)(pGC, mask);
}

void ravixCloneCopyGC(GCPtr pGCSrc, unsigned long mask, GCPtr pGCDst) {
    GCFuncScope scope(pGCDst);
    (*pGCDst->funcs->CopyGC)(pGCSrc, mask, pGCDst);
}

void ravixCloneDestroyGC(GCPtr pGC) {
    GCFuncScope scope(pGC);
    (*pGC->funcs->DestroyGC)(pGC);
}

void ravixCloneChangeClip(GCPtr pGC, int type, pointer pValue, int nrects) {
    GCFuncScope scope(pGC);
    (*pGC->funcs->ChangeClip)(pGC, type, pValue, nrects);
}

void ravixCloneDestroyClip(GCPtr pGC) {
    GCFuncScope scope(pGC);
    (*pGC->funcs->DestroyClip)(pGC);
}

void ravixCloneCopyClip(GCPtr pGCDst, GCPtr pGCSrc) {
    GCFuncScope scope(pGCDst);
    (*pGCDst->funcs->CopyClip)(pGCDst, pGCSrc);
}

}  // extern "C"
