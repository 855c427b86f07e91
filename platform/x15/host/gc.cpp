// SPDX-License-Identifier: MIT
// Graphics contexts: creation through the screen's CreateGC member, the
// host's GC functions (validation computes the composite clip) and the
// life cycle calls of the host API.
#include "state.h"
#include "x15host/font.h"

namespace x15host {

extern GCOps hostGCOps;  // drawing.cpp

namespace {

constexpr unsigned long kAllGCBits = (1ul << 23) - 1;

void freeCompositeClip(GCPtr gc) {
    if (gc->freeCompClip && gc->pCompositeClip) miRegionDestroy(gc->pCompositeClip);
    gc->pCompositeClip = nullptr;
    gc->freeCompClip = 0;
}

void freeClientClip(GCPtr gc) {
    if (gc->clientClipType == CT_REGION && gc->clientClip) miRegionDestroy(static_cast<RegionPtr>(gc->clientClip));
    gc->clientClip = nullptr;
    gc->clientClipType = CT_NONE_CLIP;
}

// Where drawing may land: the window's visible inside (with its inferiors
// when the subwindow mode includes them: the borderClip without the border)
// or the whole pixmap, intersected with the client clip placed at the clip
// origin.
void hostValidateGC(GCPtr gc, unsigned long, DrawablePtr d) {
    freeCompositeClip(gc);
    RegionPtr clip = miRegionCreate(nullptr, 1);
    if (d->type == DRAWABLE_WINDOW) {
        WindowPtr w = reinterpret_cast<WindowPtr>(d);
        if (gc->subWindowMode == IncludeInferiors)
            miIntersect(clip, &w->borderClip, &w->winSize);
        else
            miRegionCopy(clip, &w->clipList);
    } else if (d->width && d->height) {
        BoxRec box = {0, 0, static_cast<short>(d->width), static_cast<short>(d->height)};
        miRegionReset(clip, &box);
    }
    if (gc->clientClipType == CT_REGION && gc->clientClip) {
        RegionRec client;
        miRegionInit(&client, nullptr, 1);
        miRegionCopy(&client, static_cast<RegionPtr>(gc->clientClip));
        const int ox = d->type == DRAWABLE_WINDOW ? d->x : 0;
        const int oy = d->type == DRAWABLE_WINDOW ? d->y : 0;
        miTranslateRegion(&client, ox + gc->clipOrg.x, oy + gc->clipOrg.y);
        miIntersect(clip, clip, &client);
        miRegionUninit(&client);
    }
    gc->pCompositeClip = clip;
    gc->freeCompClip = 1;
    gc->lastWinOrg.x = d->x;
    gc->lastWinOrg.y = d->y;
}

// The GC's fields are set by the request before these run; the host keeps
// nothing of its own about them.
void hostChangeGC(GCPtr, unsigned long) {}
void hostCopyGC(GCPtr, unsigned long, GCPtr) {}

void hostDestroyGC(GCPtr gc) {
    freeCompositeClip(gc);
    freeClientClip(gc);
}

// A region is taken over; rectangle lists (in the protocol's orderings) are
// turned into a region and freed.
void hostChangeClip(GCPtr gc, int type, pointer value, int nrects) {
    freeClientClip(gc);
    if (type == CT_REGION) {
        gc->clientClip = value;
    } else if (type != CT_NONE_CLIP && value) {
        gc->clientClip = miRectsToRegion(nrects, static_cast<xRectangle*>(value), type);
        Xfree(value);
    }
    gc->clientClipType = gc->clientClip ? CT_REGION : CT_NONE_CLIP;
    gc->stateChanges |= 1ul << 19;  // the clip mask changed
}

void hostDestroyClip(GCPtr gc) { freeClientClip(gc); }

void hostCopyClip(GCPtr dst, GCPtr src) {
    freeClientClip(dst);
    if (src->clientClipType == CT_REGION && src->clientClip) {
        RegionPtr copy = miRegionCreate(nullptr, 1);
        miRegionCopy(copy, static_cast<RegionPtr>(src->clientClip));
        dst->clientClip = copy;
        dst->clientClipType = CT_REGION;
    }
}

GCFuncs hostGCFuncs = {hostValidateGC, hostChangeGC,    hostCopyGC,   hostDestroyGC,
                       hostChangeClip, hostDestroyClip, hostCopyClip, {nullptr}};

Bool hostCreateGC(GCPtr gc) {
    gc->funcs = &hostGCFuncs;
    gc->ops = &hostGCOps;
    return TRUE;
}

}  // namespace

void setupDrawing(ScreenState& s) {
    s.screen.CreateGC = hostCreateGC;
    s.screen.CreatePixmap = hostCreatePixmap;
    s.screen.DestroyPixmap = hostDestroyPixmap;
}

GCPtr createGC(ScreenPtr pScreen, int depth) {
    auto* gc = static_cast<GCPtr>(Xcalloc(sizeof(GC)));
    if (!gc) return nullptr;
    gc->pScreen = pScreen;
    gc->depth = static_cast<unsigned char>(depth ? depth : pScreen->rootDepth);
    gc->alu = GXcopy;
    gc->planemask = ~0ul;
    gc->fgPixel = 0;
    gc->bgPixel = 1;
    gc->capStyle = CapButt;
    gc->arcMode = ArcPieSlice;
    gc->font = builtinFont();
    gc->subWindowMode = ClipByChildren;
    gc->graphicsExposures = 1;
    gc->clientClipType = CT_NONE_CLIP;
    gc->stateChanges = kAllGCBits;
    if (!pScreen->CreateGC(gc)) {
        dixFreePrivates(gc->devPrivates);
        Xfree(gc);
        return nullptr;
    }
    return gc;
}

void validateGC(GCPtr gc, DrawablePtr drawable) {
    gc->funcs->ValidateGC(gc, gc->stateChanges, drawable);
    gc->stateChanges = 0;
    gc->serialNumber = drawable->serialNumber;
}

void freeGC(GCPtr gc) {
    if (!gc) return;
    gc->funcs->DestroyGC(gc);
    dixFreePrivates(gc->devPrivates);
    Xfree(gc);
}

}  // namespace x15host
