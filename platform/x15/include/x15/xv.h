// SPDX-License-Identifier: MIT
/* X video: the DIX records of the Xv screen, its adaptors, ports and image
 * formats, and the XFree86 Xv layer's private records with the driver's
 * functions. */
#pragma once
#include "Xdefs.h"
#include "privates.h"
#include "xf86.h"

// Describes X video in two linked layers. The Xv screen lists adaptors, and each adaptor lists its
// image formats and its ports, which point back to it. From there devPriv leads to the XFree86
// layer's records: the adaptor's holds the driver's functions, the port's holds clip and position
// state and the driver's own data. Reaching PutImage thus means going from the screen to an
// adaptor and through its devPriv.
typedef struct _XvImage {
    int id;
    unsigned char type;
    unsigned char byte_order;
    char guid[16];
    int bits_per_pixel;
    int format;
    int num_planes;
    int depth;
    unsigned int red_mask;
    unsigned int green_mask;
    unsigned int blue_mask;
    unsigned int y_sample_bits;
    unsigned int u_sample_bits;
    unsigned int v_sample_bits;
    // A period of 2 means one sample for every two pixels in that direction: with both U periods
    // at 2, a 4 x 4 image has 16 Y samples but only 4 of U.
    unsigned int horz_y_period;
    unsigned int horz_u_period;
    unsigned int horz_v_period;
    unsigned int vert_y_period;
    unsigned int vert_u_period;
    unsigned int vert_v_period;
    char component_order[32];
    int scanline_order;
} XvImageRec, *XvImagePtr;

typedef struct _XvAdaptor* XvAdaptorPtr;

typedef struct _XvPort {
    unsigned long id;
    XvAdaptorPtr pAdaptor;
    pointer pNotify;
    DrawablePtr pDraw;
    ClientPtr client;
    DevUnion devPriv; /* the XFree86 layer's XvPortRecPrivate */
} XvPortRec, *XvPortPtr;

typedef struct _XvAdaptor {
    unsigned long base_id;
    unsigned char type;
    char* name;
    int nEncodings;
    pointer pEncodings;
    int nFormats;
    pointer pFormats;
    int nAttributes;
    pointer pAttributes;
    int nImages;
    XvImagePtr pImages;
    int nPorts;
    XvPortPtr pPorts;
    ScreenPtr pScreen;
    DevUnion devPriv; /* the XFree86 layer's XvAdaptorRecPrivate */
} XvAdaptorRec;

typedef struct _XvScreen {
    int version, revision;
    int nAdaptors;
    XvAdaptorPtr pAdaptors;
    DevUnion devPriv;
} XvScreenRec, *XvScreenPtr;

// The four characters are stored with the first in the lowest byte: 0x59, 0x55, 0x59, 0x32 spell
// YUY2.
#define FOURCC_YUY2 0x32595559
#define FOURCC_YV12 0x32315659
// Has the same planes as YV12 but with U before V, so treating one as the other swaps the two
// colour channels.
#define FOURCC_I420 0x30323449
#define FOURCC_RV16 0x36315652

typedef int (*SetPortAttributeFuncPtr)(ScrnInfoPtr pScrn, Atom attribute, INT32 value, pointer data);
typedef int (*GetPortAttributeFuncPtr)(ScrnInfoPtr pScrn, Atom attribute, INT32* value, pointer data);
typedef int (*PutImageFuncPtr)(ScrnInfoPtr pScrn, short src_x, short src_y, short drw_x, short drw_y, short src_w,
                               short src_h, short drw_w, short drw_h, int image, unsigned char* buf, short width,
                               short height, Bool sync, RegionPtr clipBoxes, pointer data, DrawablePtr pDraw);
typedef void (*StopVideoFuncPtr)(ScrnInfoPtr pScrn, pointer data, Bool Exit);

// Members typed pointer are functions whose signatures are not spelled out; they must keep their
// places, because the typed members after them are found by offset.
typedef struct {
    pointer PutVideo;
    pointer PutStill;
    pointer GetVideo;
    pointer GetStill;
    StopVideoFuncPtr StopVideo;
    SetPortAttributeFuncPtr SetPortAttribute;
    GetPortAttributeFuncPtr GetPortAttribute;
    pointer QueryBestSize;
    PutImageFuncPtr PutImage;
    pointer ReputImage;
    pointer QueryImageAttributes;
} XvAdaptorRecPrivate, *XvAdaptorRecPrivatePtr;

typedef struct {
    ScrnInfoPtr pScrn;
    DrawablePtr pDraw;
    unsigned char type;
    unsigned int subWindowMode;
    RegionPtr clientClip;
    RegionPtr ckeyFilled;
    RegionPtr pCompositeClip;
    Bool FreeCompositeClip;
    XvAdaptorRecPrivatePtr AdaptorRec;
    int isOn;
    Bool moved;
    int vid_x, vid_y, vid_w, vid_h;
    int drw_x, drw_y, drw_w, drw_h;
    DevUnion DevPriv; /* the driver's own port data */
} XvPortRecPrivate, *XvPortRecPrivatePtr;

// The key is obtained by a call, and looking it up in a screen's devPrivates gives its
// XvScreenRec.
X15_BEGIN_DECLS
DevPrivateKey XvGetScreenKey(void);
X15_END_DECLS
