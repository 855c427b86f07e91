// Throwaway: an extension module that exercises the adapter header in a real
// Xorg until the real module entry exists.
#include "xsrv.h"

// Wraps five procedures of the first screen and logs what passes through them. Module setup
// registers the extension once; its init function saves the screen's procedures in a ProbeScreen
// record, installs the wrappers and logs the screen's state. Each wrapper finds the record through
// the screen's private key and puts the saved procedure back before calling it. The record must be
// attached before a wrapper can run, because wrappers use it without a null check. Counts gathered
// on the way are logged when the screen closes.
RVX_PRIVATE_KEY(probeScreenKey, SCREEN);
RVX_PRIVATE_KEY(probeGCKey, GC);

struct ProbeScreen {
    CloseScreenProcPtr CloseScreen;
    CreateGCProcPtr CreateGC;
    PaintWindowProcPtr PaintWindowBackground;
    DisplayCursorProcPtr DisplayCursor;
    ScreenBlockHandlerProcPtr BlockHandler;
    int gcs, paints, cursors, blocks;
};

static ProbeScreen *rec(ScreenPtr s) { return (ProbeScreen *)dixLookupPrivate(&s->devPrivates, probeScreenKey); }

// Unlike the other wrappers it does not put itself back, since the screen is going away. The
// counts are logged before the chained call, which tears the screen down.
static RVX_CLOSE_SCREEN_PROTO(probeCloseScreen)
{
    ProbeScreen *p = rec(pScreen);
    pScreen->CloseScreen = p->CloseScreen;
    xf86Msg(X_ERROR, "probe: close gcs %d paints %d cursors %d blocks %d\n", p->gcs, p->paints, p->cursors, p->blocks);
    return (*pScreen->CloseScreen)(RVX_CLOSE_SCREEN_ARGS);
}

// The saved procedure runs with its own pointer in the screen's slot, as if nothing were wrapped.
// Without the reinstall afterwards only the first GC would be counted.
static Bool probeCreateGC(GCPtr pGC)
{
    ProbeScreen *p = rec(pGC->pScreen);
    pGC->pScreen->CreateGC = p->CreateGC;
    Bool ok = (*pGC->pScreen->CreateGC)(pGC);
    void *gcPriv = dixLookupPrivate(&pGC->devPrivates, probeGCKey);
    // The post-increment counts each call but logs only the first: the third call compares 2 with
    // 0, stays silent and leaves 3.
    if (p->gcs++ == 0)
        xf86Msg(X_ERROR, "probe: first CreateGC %d priv %s\n", ok, gcPriv ? "ok" : "null");
    pGC->pScreen->CreateGC = probeCreateGC;
    return ok;
}

static void probePaintWindow(WindowPtr pWin, RegionPtr pRegion, int what)
{
    ScreenPtr pScreen = pWin->drawable.pScreen;
    ProbeScreen *p = rec(pScreen);
    RVX_SCREEN_PAINT_WINDOW_BACKGROUND(pScreen) = p->PaintWindowBackground;
    (*RVX_SCREEN_PAINT_WINDOW_BACKGROUND(pScreen))(pWin, pRegion, what);
    if (p->paints++ == 0)
        xf86Msg(X_ERROR, "probe: first paint %d rects\n", REGION_NUM_RECTS(pRegion));
    RVX_SCREEN_PAINT_WINDOW_BACKGROUND(pScreen) = probePaintWindow;
}

static RVX_DISPLAY_CURSOR_PROTO(probeDisplayCursor)
{
    ProbeScreen *p = rec(pScreen);
    pScreen->DisplayCursor = p->DisplayCursor;
    Bool ok = (*pScreen->DisplayCursor)(RVX_DISPLAY_CURSOR_ARGS);
    // A null cursor is accepted and logged as -1x-1.
    if (p->cursors++ == 0)
        xf86Msg(X_ERROR, "probe: first cursor %dx%d\n", pCursor ? pCursor->bits->width : -1,
                pCursor ? pCursor->bits->height : -1);
    pScreen->DisplayCursor = probeDisplayCursor;
    return ok;
}

static RVX_SCREEN_BLOCK_HANDLER_PROTO(probeScreenBlock)
{
    ScreenPtr s = RVX_SCREEN_BLOCK_HANDLER_SCREEN;
    ProbeScreen *p = rec(s);
    s->BlockHandler = p->BlockHandler;
    (*s->BlockHandler)(RVX_SCREEN_BLOCK_HANDLER_ARGS);
    // Only counted, not logged: this runs whenever the server is about to wait and would flood the
    // log.
    p->blocks++;
    s->BlockHandler = probeScreenBlock;
}

static RVX_BLOCK_NOTIFY_PROTO(probeBlockNotify)
{
    // The last logged position, kept between calls so that an idle pointer logs nothing. Starting
    // at -1,-1 makes even a sprite at 0,0 count as moved on the first call.
    static int lastX = -1, lastY = -1;
    WindowPtr root = GetCurrentRootWindow();
    int x, y;
    GetSpritePosition(&x, &y);
    if (x != lastX || y != lastY) {
        xf86Msg(X_ERROR, "probe: sprite %d,%d root %s table %s\n", x, y, root ? "ok" : "null",
                WindowTable[0] == root ? "same" : "differs");
        lastX = x;
        lastY = y;
    }
}

// Handlers are registered in pairs, so the block handler needs this empty partner.
static RVX_WAKEUP_NOTIFY_PROTO(probeWakeupNotify) {}

// Accepts any minor opcode. It reads nothing from the request, so the same function can serve
// byte-swapped clients too.
static int probeDispatch(ClientPtr client)
{
    xf86Msg(X_ERROR, "%s\n", "probeDispatch");
    return client->noClientException;
}

static void probeCloseDown(ExtensionEntry *) {}

static void probeExtensionInit(void)
{
    ScreenPtr s = screenInfo.screens[0];
    if (!AddExtension("RAVIXPROBE-EXTENSION", 3, 0, probeDispatch, probeDispatch, probeCloseDown, StandardMinorOpcode)) {
        xf86Msg(X_ERROR, "probe: AddExtension failed\n");
        return;
    }
    // Asks for 8 bytes in each GC, so probeCreateGC can look up storage that it never set itself.
    if (!dixRequestPrivate(probeGCKey, 8)) {
        xf86Msg(X_ERROR, "probe: GC key failed\n");
        return;
    }
    // Zeroed memory starts the four counters at 0.
    ProbeScreen *p = (ProbeScreen *)Xcalloc(sizeof(ProbeScreen));
    if (!dixSetPrivate(&s->devPrivates, probeScreenKey, p)) {
        xf86Msg(X_ERROR, "probe: screen key failed\n");
        return;
    }
    p->CloseScreen = s->CloseScreen;
    s->CloseScreen = probeCloseScreen;
    p->CreateGC = s->CreateGC;
    s->CreateGC = probeCreateGC;
    p->PaintWindowBackground = RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s);
    RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s) = probePaintWindow;
    p->DisplayCursor = s->DisplayCursor;
    s->DisplayCursor = probeDisplayCursor;
    p->BlockHandler = s->BlockHandler;
    s->BlockHandler = probeScreenBlock;
    RegisterBlockAndWakeupHandlers(probeBlockNotify, probeWakeupNotify, NULL);

    XID maps[4] = {0};
    int n = (*s->ListInstalledColormaps)(s, maps);
    // With no installed colormap, maps[0] holds no valid ID, so the lookup is skipped and the log
    // says null.
    ColormapPtr cmap = n > 0 ? (ColormapPtr)LookupIDByType(maps[0], RT_COLORMAP) : NULL;
    void *xv = dixLookupPrivate(&s->devPrivates, XvGetScreenKey());
    void *ps = dixLookupPrivate(&s->devPrivates, PictureScreenPrivateKey);
    ScrnInfoPtr scrn = xf86Screens[s->myNum];
    xf86Msg(X_ERROR, "probe: init %dx%d depth %d mode %dx%d virtual %dx%d cmaps %d cmap %s xv %s render %s\n",
            s->width, s->height, s->rootDepth, scrn->currentMode->HDisplay, scrn->currentMode->VDisplay,
            scrn->display->virtualX, scrn->display->virtualY, n, cmap ? "ok" : "null", xv ? "yes" : "no",
            ps ? "yes" : "no");
}

static ExtensionModule probeExt = {probeExtensionInit, "RavixProbe", NULL, NULL, NULL};
// Set on the first setup call, so that a repeated load does not register the extension twice.
static int probeOnce;
static const char *probeSymbols[] = {"ShadowFBInit", NULL};

static pointer probeSetup(pointer, pointer, int *errmaj, int *)
{
    if (!probeOnce) {
        probeOnce = 1;
        LoadExtension(&probeExt, FALSE);
    } else if (errmaj) {
        *errmaj = LDR_ONCEONLY;
    }
    LoaderRefSymLists(probeSymbols, NULL);
    // A non-null result tells the loader that setup succeeded; with no teardown procedure nothing
    // here uses the value again.
    return (pointer)1;
}

static XF86ModuleVersionInfo probeVersion = {
    "ravixprobe", MODULEVENDORSTRING, MODINFOSTRING1, MODINFOSTRING2, XF86_VERSION_CURRENT, 1, 2, 64,
    ABI_CLASS_EXTENSION, ABI_EXTENSION_VERSION, NULL, {0, 0, 0, 0}};

extern "C" {
// The loader finds this object by the module's name followed by ModuleData, so the name must match
// the module's file and keep C linkage.
XF86ModuleData ravixprobeModuleData = {&probeVersion, probeSetup, NULL};
}
