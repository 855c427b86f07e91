// SPDX-License-Identifier: MIT
/* Hooks whose shape differs between the servers the module runs in. The
 * module's wrappers are written once with these macros; every server's
 * interface layer defines the same set. Parameter names are fixed by the
 * macros, so a wrapper body can forward the arguments it was given (..._ARGS)
 * and use pScreen, pCursor and the others by name.
 *
 * This server:
 *   - CloseScreen takes the screen alone;
 *   - DisplayCursor is told which pointer device shows the cursor;
 *   - the screen's BlockHandler takes the screen and the time-out;
 *   - the server-wide block and wakeup handlers take no read mask;
 *   - backgrounds and borders are painted through one member, PaintWindow,
 *     whose last argument says which;
 *   - there is no RestoreAreas (no backing store of that kind);
 *   - private keys are records registered for one kind of object;
 *   - the picture screen draws trapezoids and triangles itself (Trapezoids,
 *     Triangles, AddTraps, AddTriangles), not through Composite;
 *   - the mode a screen shows is its primary output's CRTC mode when the
 *     driver drives CRTCs (RandR 1.2): a mode switch there leaves the
 *     screen record's currentMode as it was. */
#pragma once
#include "xorgadapt/vocabulary.h"

#define RVX_CLOSE_SCREEN_PROTO(name) Bool name(ScreenPtr pScreen)
#define RVX_CLOSE_SCREEN_ARGS pScreen

#define RVX_DISPLAY_CURSOR_PROTO(name) Bool name(DeviceIntPtr pDev, ScreenPtr pScreen, CursorPtr pCursor)
#define RVX_DISPLAY_CURSOR_ARGS pDev, pScreen, pCursor

#define RVX_SCREEN_BLOCK_HANDLER_PROTO(name) void name(ScreenPtr pScreen, void* pTimeout)
#define RVX_SCREEN_BLOCK_HANDLER_ARGS pScreen, pTimeout
#define RVX_SCREEN_BLOCK_HANDLER_SCREEN pScreen

/* Server-wide handlers registered with RegisterBlockAndWakeupHandlers; the
 * module's ignore their arguments, so they stay unnamed. */
#define RVX_BLOCK_NOTIFY_PROTO(name) void name(void*, void*)
#define RVX_WAKEUP_NOTIFY_PROTO(name) void name(void*, int)

/* The member that paints window backgrounds (here: and borders). */
#define RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s) ((s)->PaintWindow)
#define RVX_SCREEN_HAS_PAINT_WINDOW_BORDER 0
#define RVX_SCREEN_HAS_RESTORE_AREAS 0

/* Picture screen members that draw trapezoids and triangles. */
#define RVX_PICTURE_HAS_TRAPEZOIDS 1

/* The type of the record member RestoreAreas, kept so that the module's
 * records have one layout on every server. */
typedef RegionPtr (*RestoreAreasProcPtr)(WindowPtr pWindow, RegionPtr prgnExposed);

/* A module private key for objects of one kind: SCREEN or GC. */
#define RVX_PRIVATE_KEY(name, kind)                                       \
    static DevPrivateKeyRec name##Rec = rvxPrivateKeyRec(PRIVATE_##kind); \
    static const DevPrivateKey name = &name##Rec

/* The mode the screen shows now: the mode of the CRTC that drives the
 * primary output, for drivers that drive CRTCs; the screen record's
 * currentMode for the others, or while no CRTC is lit. */
inline const DisplayModeRec* rvxScreenCurrentMode(const ScrnInfoRec* scrn) {
    if (xf86CrtcConfigPrivateIndex != -1) {
        const xf86CrtcConfigRec* config = XF86_CRTC_CONFIG_PTR(scrn);
        if (config && config->compat_output >= 0 && config->compat_output < config->num_output) {
            const xf86CrtcRec* crtc = config->output[config->compat_output]->crtc;
            if (crtc && crtc->enabled) return &crtc->mode;
        }
    }
    return scrn->currentMode;
}
#define RVX_SCREEN_CURRENT_MODE(scrn) rvxScreenCurrentMode(scrn)

/* The value of one of the module's options, or null: the options of the
 * module's SubSection of the Module section, which the loader hands to the
 * setup function. The environment variable is the x15 host's. */
#define RVX_MODULE_OPTION(opts, name, variable) \
    ((void)(variable), xf86FindOptionValue(static_cast<XF86OptionPtr>(opts), (name)))
