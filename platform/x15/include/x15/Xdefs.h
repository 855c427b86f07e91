// SPDX-License-Identifier: MIT
/* Basic X server types and protocol records, as the X server 1.5 module
 * interface declares them for its modules. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
// Supplies the integer types, status codes, constants and small geometry records that the other
// headers build on. Server structures are only forward-declared as pointer types, so headers can
// refer to one another without including each other. The macros give declarations C linkage in C++
// and expand to nothing in C.
#define X15_BEGIN_DECLS extern "C" {
#define X15_END_DECLS }
#else
#define X15_BEGIN_DECLS
#define X15_END_DECLS
#endif

typedef int Bool;
typedef void* pointer;
typedef uint32_t XID;
typedef uint32_t Atom;
typedef uint32_t Mask;
typedef uint32_t VisualID;
typedef uint32_t RESTYPE;
// Unlike the fixed 32-bit ids above, this follows the platform's long and may be 64 bits wide.
typedef unsigned long Pixel;
typedef uint8_t CARD8;
typedef uint16_t CARD16;
typedef uint32_t CARD32;
typedef int8_t INT8;
typedef int16_t INT16;
typedef int32_t INT32;

#ifndef TRUE
// The guards let a definition from an earlier header stand.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

/* Protocol status codes. */
#define Success 0
#define BadRequest 1
#define BadValue 2
#define BadMatch 8
#define BadDrawable 9
#define BadAlloc 11
#define BadGC 13
#define BadImplementation 17

/* Image formats and byte orders. */
#define XYBitmap 0
#define XYPixmap 1
#define ZPixmap 2
#define LSBFirst 0
#define MSBFirst 1

/* Coordinate modes of point lists. */
#define CoordModeOrigin 0
#define CoordModePrevious 1

/* Subwindow modes of a GC. */
#define ClipByChildren 0
#define IncludeInferiors 1

/* Cap styles. */
#define CapNotLast 0
#define CapButt 1
#define CapRound 2
#define CapProjecting 3

/* Resource types. */
#define RT_COLORMAP ((RESTYPE)6)

// Positions are signed and sizes unsigned, so a rectangle may start left of or above the origin
// but cannot have a negative extent.
typedef struct _xRectangle {
    INT16 x, y;
    CARD16 width, height;
} xRectangle;

typedef struct _xSegment {
    INT16 x1, y1, x2, y2;
} xSegment;

typedef struct _xArc {
    INT16 x, y;
    CARD16 width, height;
    // Angles count sixty-fourths of a degree: 90 degrees is 5760, and a full circle, 23040, still
    // fits in an INT16.
    INT16 angle1, angle2;
} xArc;

typedef struct _xPoint {
    INT16 x, y;
} xPoint;

typedef struct _DDXPoint {
    short x, y;
} DDXPointRec, *DDXPointPtr;

typedef struct _xColorItem {
    CARD32 pixel;
    CARD16 red, green, blue;
    CARD8 flags;
    CARD8 pad;
} xColorItem;

// The members share storage, so a value must be read back through the member it was stored in.
typedef union _DevUnion {
    pointer ptr;
    long val;
    unsigned long uval;
    pointer (*fptr)(void);
} DevUnion;

typedef struct _Screen* ScreenPtr;
typedef struct _Drawable* DrawablePtr;
typedef struct _Window* WindowPtr;
typedef struct _Pixmap* PixmapPtr;
typedef struct _GC* GCPtr;
typedef struct _Client* ClientPtr;
typedef struct _Cursor* CursorPtr;
typedef struct _CursorBits* CursorBitsPtr;
typedef struct _ColormapRec* ColormapPtr;
typedef struct _Visual* VisualPtr;
typedef struct _Font* FontPtr;
typedef struct _CharInfo* CharInfoPtr;
typedef struct _Region* RegionPtr;
// The structure has no definition here, so code including only this header can hold pointers to it
// but not create one.
typedef struct _Private PrivateRec;
