// SPDX-License-Identifier: MIT
/* The X server 1.5 names the module is written with, mapped onto the Xorg
 * 21.1 SDK wherever the two servers mean the same thing by a different name
 * or a different argument list. Names the SDK still has with the same
 * meaning (records, members, AddExtension, MakeAtom, TimerSet, xf86Msg,
 * FakeAllocColor ...) are used as they are. Hooks whose signatures differ
 * are in hook_seams.h. */
#pragma once
#include "xorgadapt/sdk.h"

/* ---- Allocation: the server's allocator is the C library's. ---- */

inline void* Xalloc(unsigned long amount) { return malloc(amount); }
inline void* Xcalloc(unsigned long amount) { return calloc(1, amount); }
inline void* Xrealloc(void* ptr, unsigned long amount) { return realloc(ptr, amount); }
inline void Xfree(void* ptr) { free(ptr); }

/* ---- Regions: the mi region calls became the Region* calls. ---- */

inline BoxRec& miEmptyBox = RegionEmptyBox;
inline RegDataRec& miEmptyData = RegionEmptyData;
inline RegDataRec& miBrokenData = RegionBrokenData;

inline RegionPtr miRegionCreate(BoxPtr rect, int size) { return RegionCreate(rect, size); }
inline void miRegionInit(RegionPtr pReg, BoxPtr rect, int size) { rvxSdkRegionInit(pReg, rect, size); }
inline void miRegionUninit(RegionPtr pReg) { rvxSdkRegionUninit(pReg); }
inline void miRegionDestroy(RegionPtr pReg) { RegionDestroy(pReg); }
inline Bool miRegionCopy(RegionPtr dst, RegionPtr src) { return rvxSdkRegionCopy(dst, src); }
inline Bool miIntersect(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) {
    return rvxSdkRegionIntersect(newReg, reg1, reg2);
}
inline Bool miUnion(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) { return rvxSdkRegionUnion(newReg, reg1, reg2); }
inline Bool miSubtract(RegionPtr regD, RegionPtr regM, RegionPtr regS) {
    return rvxSdkRegionSubtract(regD, regM, regS);
}
inline void miTranslateRegion(RegionPtr pReg, int x, int y) { rvxSdkRegionTranslate(pReg, x, y); }
inline RegionPtr miRectsToRegion(int nrects, xRectangle* prect, int ctype) {
    return RegionFromRects(nrects, prect, ctype);
}
inline Bool miRegionNotEmpty(RegionPtr pReg) { return rvxSdkRegionNotEmpty(pReg); }
inline void miRegionEmpty(RegionPtr pReg) { rvxSdkRegionEmpty(pReg); }
inline void miRegionReset(RegionPtr pReg, BoxPtr pBox) { rvxSdkRegionReset(pReg, pBox); }
inline BoxPtr miRegionExtents(RegionPtr pReg) { return rvxSdkRegionExtents(pReg); }
inline int miRegionNumRects(RegionPtr pReg) { return rvxSdkRegionNumRects(pReg); }

/* The region macros of the module's vocabulary. (The SDK's REGION_NOTEMPTY
 * also took the screen.) */
#define REGION_NUM_RECTS(reg) rvxSdkRegionNumRects(reg)
#define REGION_RECTS(reg) rvxSdkRegionRects(reg)
#define REGION_NOTEMPTY(reg) rvxSdkRegionNotEmpty(reg)

/* No client clip: CT_NONE here. */
#define CT_NONE_CLIP CT_NONE

/* ---- Privates ----
 * Keys are DevPrivateKeyRec records here, and every key is registered for
 * one kind of object before it is used. RVX_PRIVATE_KEY (hook_seams.h)
 * defines a module key together with its kind. A key that was never
 * requested or set is looked up as null, as it was in X server 1.5 (the
 * SDK's own lookup would read the object's first private instead). */

constexpr DevPrivateKeyRec rvxPrivateKeyRec(DevPrivateType kind) {
    DevPrivateKeyRec key{};
    key.type = kind;
    return key;
}

inline Bool dixRequestPrivate(DevPrivateKey key, unsigned size) { return dixRegisterPrivateKey(key, key->type, size); }

inline int rvxSetPrivate(PrivateRec** privates, DevPrivateKey key, void* val) {
    if (!dixPrivateKeyRegistered(key) && !dixRegisterPrivateKey(key, key->type, 0)) return FALSE;
    dixSetPrivate(privates, key, val);
    return TRUE;
}

inline void* rvxLookupPrivate(PrivateRec** privates, DevPrivateKey key) {
    return dixPrivateKeyRegistered(key) ? dixLookupPrivate(privates, key) : NULL;
}

inline void** rvxLookupPrivateAddr(PrivateRec** privates, DevPrivateKey key) {
    return dixPrivateKeyRegistered(key) ? dixLookupPrivateAddr(privates, key) : NULL;
}

#define dixSetPrivate rvxSetPrivate
#define dixLookupPrivate rvxLookupPrivate
#define dixLookupPrivateAddr rvxLookupPrivateAddr

/* ---- Screens, windows, resources and the sprite ---- */

/* The root windows are members of the screens here. */
struct RvxWindowTable {
    WindowPtr operator[](int screen) const { return screenInfo.screens[screen]->root; }
};
inline constexpr RvxWindowTable WindowTable{};

/* The server reads and answers for the screen's sprite through the virtual
 * core pointer. */
inline WindowPtr GetCurrentRootWindow(void) {
    return inputInfo.pointer ? GetCurrentRootWindow(inputInfo.pointer) : NULL;
}

inline void GetSpritePosition(int* px, int* py) {
    if (!inputInfo.pointer) {
        *px = 0;
        *py = 0;
        return;
    }
    GetSpritePosition(inputInfo.pointer, px, py);
}

/* The resource lookup by type now reports a status and checks access;
 * the module looks up on the server's own behalf. */
inline pointer LookupIDByType(XID id, RESTYPE rtype) {
    void* result = NULL;
    if (dixLookupResourceByType(&result, id, rtype, serverClient, DixReadAccess) != Success) return NULL;
    return result;
}

/* Xv image ids (four characters, first in the lowest byte). */
#ifndef FOURCC_YUY2
#define FOURCC_YUY2 0x32595559
#endif
#ifndef FOURCC_YV12
#define FOURCC_YV12 0x32315659
#endif
#ifndef FOURCC_I420
#define FOURCC_I420 0x30323449
#endif
#ifndef FOURCC_RV16
#define FOURCC_RV16 0x36315652
#endif

/* ---- Loader ---- */

/* The version the module was built for: this server's. */
#define XF86_VERSION_CURRENT XORG_VERSION_CURRENT

/* The extension module record as the module fills it. This server's loader
 * knows no setup function and no initialisation order; both stay unused. */
typedef struct {
    InitExtension initFunc;
    const char* name;
    Bool* disablePtr;
    InitExtension setupFunc;
    const char** initDependencies;
} ExtensionModule;

/* Registers one extension module record, as the server's three-member
 * record. The server may hold on to what it is given, so the copy is never
 * freed: it lasts as long as the server, like the module's own record. */
inline void LoadExtension(ExtensionModule* ext, Bool builtin) {
    rvxSdkExtensionModule* kept = static_cast<rvxSdkExtensionModule*>(malloc(sizeof(rvxSdkExtensionModule)));
    if (!kept) return;
    kept->initFunc = ext->initFunc;
    kept->name = ext->name;
    kept->disablePtr = ext->disablePtr;
    LoadExtensionList(kept, 1, builtin);
}

/* The loader resolves symbols lazily; there is nothing to announce. */
inline void LoaderRefSymLists(const char**, ...) {}
