// SPDX-License-Identifier: MIT
/* The installed Xorg server SDK (pkg-config xorg-server), read once for C++.
 *
 * The SDK is C. Some of its records name members with C++ keywords (class,
 * private, public), and a few of its names are names the module itself
 * defines. While the SDK headers are read:
 *   - class, private and public become c_class, private_ and public_; the
 *     members called `class` thereby get the name the module's code uses;
 *     parameters called new become new_;
 *   - the server's inline region functions (RegionInit, RegionNumRects,
 *     RegionBox ...) get the prefix rvxSdk, the protocol's Cursor (a
 *     resource id) becomes rvxXidCursor, and the loader's three-member
 *     ExtensionModule rvxSdkExtensionModule, so that the module's own
 *     Region functions, its Cursor and the five-member ExtensionModule stay
 *     free. Region functions the server exports (RegionCreate,
 *     RegionFromRects ...) keep their names: the server links them by name.
 * The renaming macros are removed afterwards (the keywords are keywords
 * again), and so are the SDK's generic macros (min, max, swapl ...). The system headers the SDK pulls in are
 * read first, outside the renaming and outside extern "C". */
#pragma once
/* The SDK is not warning-free under -Wall -Wextra; its warnings are not ours. */
#pragma GCC system_header

#include <assert.h>
#include <ctype.h>
#include <inttypes.h>
#include <limits.h>
#include <math.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/param.h>
#include <time.h>

#include <pciaccess.h>
#include <pixman.h>

#include <xorg-server.h>

#define class c_class
#define private private_
#define public public_
#define new new_
#define RegionBox rvxSdkRegionBox
#define RegionBoxptr rvxSdkRegionBoxptr
#define RegionBroken rvxSdkRegionBroken
#define RegionContainsPoint rvxSdkRegionContainsPoint
#define RegionContainsRect rvxSdkRegionContainsRect
#define RegionCopy rvxSdkRegionCopy
#define RegionEmpty rvxSdkRegionEmpty
#define RegionEnd rvxSdkRegionEnd
#define RegionEqual rvxSdkRegionEqual
#define RegionExtents rvxSdkRegionExtents
#define RegionInit rvxSdkRegionInit
#define RegionInitBoxes rvxSdkRegionInitBoxes
#define RegionIntersect rvxSdkRegionIntersect
#define RegionInverse rvxSdkRegionInverse
#define RegionNar rvxSdkRegionNar
#define RegionNil rvxSdkRegionNil
#define RegionNotEmpty rvxSdkRegionNotEmpty
#define RegionNull rvxSdkRegionNull
#define RegionNumRects rvxSdkRegionNumRects
#define RegionRects rvxSdkRegionRects
#define RegionReset rvxSdkRegionReset
#define RegionSize rvxSdkRegionSize
#define RegionSizeof rvxSdkRegionSizeof
#define RegionSubtract rvxSdkRegionSubtract
#define RegionTop rvxSdkRegionTop
#define RegionTranslate rvxSdkRegionTranslate
#define RegionUninit rvxSdkRegionUninit
#define RegionUnion rvxSdkRegionUnion
#define Cursor rvxXidCursor
#define ExtensionModule rvxSdkExtensionModule

extern "C" {
/* The protocol header uses Cursor as a macro of its own and removes it. */
#include <X11/Xproto.h>
#define Cursor rvxXidCursor
#include <colormap.h>
#include <colormapst.h>
#include <cursor.h>
#include <cursorstr.h>
#include <dix.h>
#include <dixfontstr.h>
#include <dixstruct.h>
#include <extension.h>
#include <extnsionst.h>
#include <gcstruct.h>
#include <glyphstr.h>
#include <input.h>
#include <inputstr.h>
#include <misc.h>
#include <os.h>
#include <picturestr.h>
#include <pixmapstr.h>
#include <privates.h>
#include <regionstr.h>
#include <resource.h>
#include <scrnintstr.h>
#include <windowstr.h>
#include <xf86.h>
#include <xf86Crtc.h>
#include <xf86Module.h>
#include <xf86str.h>
#include <xf86xv.h>
#include <xf86xvpriv.h>
#include <xvdix.h>
}

#undef ExtensionModule
#undef Cursor
#undef RegionUnion
#undef RegionUninit
#undef RegionTranslate
#undef RegionTop
#undef RegionSubtract
#undef RegionSizeof
#undef RegionSize
#undef RegionReset
#undef RegionRects
#undef RegionNumRects
#undef RegionNull
#undef RegionNotEmpty
#undef RegionNil
#undef RegionNar
#undef RegionInverse
#undef RegionIntersect
#undef RegionInitBoxes
#undef RegionInit
#undef RegionExtents
#undef RegionEqual
#undef RegionEnd
#undef RegionEmpty
#undef RegionCopy
#undef RegionContainsRect
#undef RegionContainsPoint
#undef RegionBroken
#undef RegionBoxptr
#undef RegionBox
#undef new
#undef public
#undef private
#undef class

#undef min
#undef max
#undef sign
#undef modulus
#undef lowbit
#undef swapll
#undef swapl
#undef swaps
#undef cpswapl
#undef cpswaps

/* The SDK's old REGION_* macros name the renamed region functions; the
 * module's vocabulary defines its own three (vocabulary.h). */
#undef REGION_NIL
#undef REGION_NAR
#undef REGION_NUM_RECTS
#undef REGION_SIZE
#undef REGION_RECTS
#undef REGION_BOXPTR
#undef REGION_BOX
#undef REGION_TOP
#undef REGION_END
#undef REGION_SZOF
#undef BITMAP_TO_REGION
#undef REGION_CREATE
#undef REGION_COPY
#undef REGION_DESTROY
#undef REGION_INTERSECT
#undef REGION_UNION
#undef REGION_SUBTRACT
#undef REGION_INVERSE
#undef REGION_TRANSLATE
#undef RECT_IN_REGION
#undef POINT_IN_REGION
#undef REGION_EQUAL
#undef REGION_APPEND
#undef REGION_VALIDATE
#undef RECTS_TO_REGION
#undef REGION_BREAK
#undef REGION_INIT
#undef REGION_UNINIT
#undef REGION_RESET
#undef REGION_NOTEMPTY
#undef REGION_BROKEN
#undef REGION_EMPTY
#undef REGION_EXTENTS
#undef REGION_NULL
