// SPDX-License-Identifier: MIT
/* Hooks whose shape differs between the servers the module runs in. The
 * module's wrappers are written once with these macros; every server's
 * interface layer defines the same set (the Xorg one in
 * platform/xorg/include/xorgadapt/hook_seams.h). Parameter names are fixed
 * by the macros, so a wrapper body can forward the arguments it was given
 * (..._ARGS) and use pScreen, pCursor and the others by name.
 *
 * Here, in X server 1.5, every hook has its classic shape. */
#pragma once
#include <stdlib.h>

#include "Xdefs.h"
#include "privates.h"
#include "scrnintstr.h"

#define RVX_CLOSE_SCREEN_PROTO(name) Bool name(int index, ScreenPtr pScreen)
#define RVX_CLOSE_SCREEN_ARGS index, pScreen

#define RVX_DISPLAY_CURSOR_PROTO(name) Bool name(ScreenPtr pScreen, CursorPtr pCursor)
#define RVX_DISPLAY_CURSOR_ARGS pScreen, pCursor

#define RVX_SCREEN_BLOCK_HANDLER_PROTO(name) \
    void name(int screenNum, pointer blockData, pointer pTimeout, pointer pReadmask)
#define RVX_SCREEN_BLOCK_HANDLER_ARGS screenNum, blockData, pTimeout, pReadmask
#define RVX_SCREEN_BLOCK_HANDLER_SCREEN (screenInfo.screens[screenNum])

/* Server-wide handlers registered with RegisterBlockAndWakeupHandlers; the
 * module's ignore their arguments, so they stay unnamed. */
#define RVX_BLOCK_NOTIFY_PROTO(name) void name(pointer, pointer, pointer)
#define RVX_WAKEUP_NOTIFY_PROTO(name) void name(pointer, int, pointer)

/* The member that paints window backgrounds; borders have their own. */
#define RVX_SCREEN_PAINT_WINDOW_BACKGROUND(s) ((s)->PaintWindowBackground)
#define RVX_SCREEN_HAS_PAINT_WINDOW_BORDER 1
#define RVX_SCREEN_HAS_RESTORE_AREAS 1

/* Trapezoids and triangles reach the screen through Composite. */
#define RVX_PICTURE_HAS_TRAPEZOIDS 0

/* A module private key for objects of one kind (SCREEN or GC): the address
 * of a static integer; the kind is not needed here. */
#define RVX_PRIVATE_KEY(name, kind) \
    static int name##Storage;       \
    static const DevPrivateKey name = &name##Storage

/* The mode the screen shows now. */
#define RVX_SCREEN_CURRENT_MODE(scrn) ((scrn)->currentMode)

/* The value of one of the module's options, or null. This server's loader
 * hands the setup function no options: the host takes the value from the
 * environment variable named instead. */
#define RVX_MODULE_OPTION(opts, name, variable) ((void)(opts), (void)(name), getenv(variable))
