// SPDX-License-Identifier: MIT
// The dongle object: what the rest of the X module sees of the dongle. One
// record in static storage, zero at load, filled by RavixDongleInit; each
// operation is called through its slot with the record first.
#pragma once
#include <stdint.h>

#include "dongle/ravix_backoff.h"
#include "xsrv.h"

struct zv_handle;
struct XserverDesktop;
struct RavixDongle;
namespace ravix {
struct Sender;
}

// Sends the rectangle [x1, x2) x [y1, y2) of the desktop's frame copy.
typedef void (*RavixUpdateRegionProc)(RavixDongle* dongle, int exact, unsigned char* frame, int x1, int x2, int y1,
                                      int y2);
// Writes (y2 - y1) lines of (x2 - x1) packed pixels into the dongle's frame
// at (x1, y1).
typedef void (*RavixUpdateCursorProc)(RavixDongle* dongle, unsigned char* pixels, int x1, int x2, int y1, int y2);
// Chooses and sets the mode again after a resolution change; returns 0.
typedef int (*RavixReInitProc)(RavixDongle* dongle, XserverDesktop* desktop);
typedef void (*RavixSetModeProc)(RavixDongle* dongle, int width, int height, int depthIndex);
typedef void (*RavixBlankProc)(RavixDongle* dongle);
// After the dongle: the arguments of the Xv driver's PutImage, in order.
typedef int (*RavixPutImageProc)(RavixDongle* dongle, ScrnInfoPtr pScrn, short src_x, short src_y, short drw_x,
                                 short drw_y, short src_w, short src_h, short drw_w, short drw_h, int image,
                                 unsigned char* buf, short width, short height, Bool sync, RegionPtr clipBoxes,
                                 pointer data, DrawablePtr pDraw);
typedef void (*RavixEmptyProc)(RavixDongle* dongle);

struct RavixDongle {
    struct zv_handle* handle;
    int unavailable;    // 1: not found, lost, or its mode could not be set
    int kernelFd;       // character device of the mode change and blank operations; -1: none (the module opens none)
    int bytesPerPixel;  // of the desktop's frame copy
    int stride;         // bytes per line of the frame copy
    unsigned char* frame;
    uint16_t srcWidth, srcHeight;  // the X screen's current mode
    uint16_t dstWidth, dstHeight;  // the dongle mode in use
    uint8_t modeIndex;             // 255: no fitting mode, nothing is sent
    uint8_t extendMode;            // 1: the desktop is larger than the screen's current mode
    int colorKey;                  // of the primary Xv overlay adaptor, as last seen
    XvAdaptorPtr xvAdaptor;
    RavixUpdateRegionProc Zorvek_Update_Region;
    RavixUpdateCursorProc Zorvek_Update_Cursor;
    RavixReInitProc Zorvek_ReInit;
    RavixSetModeProc Zorvek_SetMode;
    RavixBlankProc Zorvek_Blank;
    RavixPutImageProc PutImage;
    RavixEmptyProc Zorvek_Empty;
    ravix::AttachBackoff backoff;  // while unavailable: when the dongle is looked for again
    ravix::Sender* sender;         // the deferred mode's sender thread, or null (dongle/ravix_sender.h)
};

extern "C" {
// Builds the dongle from the desktop; only the low byte counts, as a Boolean.
int RavixDongleInit(RavixDongle* dongle, XserverDesktop* desktop);

void Zorvek_Update_Region(RavixDongle* dongle, int exact, unsigned char* frame, int x1, int x2, int y1, int y2);
void Zorvek_Update_Cursor(RavixDongle* dongle, unsigned char* pixels, int x1, int x2, int y1, int y2);
int Zorvek_ReInit(RavixDongle* dongle, XserverDesktop* desktop);
void Zorvek_SetMode(RavixDongle* dongle, int width, int height, int depthIndex);
void Zorvek_Blank(RavixDongle* dongle);
int PutImage(RavixDongle* dongle, ScrnInfoPtr pScrn, short src_x, short src_y, short drw_x, short drw_y, short src_w,
             short src_h, short drw_w, short drw_h, int image, unsigned char* buf, short width, short height, Bool sync,
             RegionPtr clipBoxes, pointer data, DrawablePtr pDraw);
void Zorvek_Empty(RavixDongle* dongle);

// Chooses the mode for a source picture of width x height at depthIndex
// (bytes per pixel - 1); 255 when none fits. Stores the source size, and the
// mode's size when one was chosen.
uint8_t RAVIX_GetModeID(RavixDongle* dongle, int width, int height, int depthIndex);
// Finds a lost dongle again, sets its mode and sends the whole picture; true
// when all of it succeeded. One attempt: the updates call it only when the
// back-off lets them (dongle/ravix_backoff.h).
Bool RAVIX_Reopen(RavixDongle* dongle);
// True when the two rectangles overlap on the x axis or on the y axis.
Bool Check_Intersection(int ax1, int ax2, int ay1, int ay2, int bx1, int bx2, int by1, int by2);

// Staging area of the region updates: the largest rectangle they send
// (1680 x 1200) at 4 bytes per pixel.
extern unsigned char stageBuffer[8064000];

// The module's dongle object.
extern RavixDongle ravixCloneDongle;
}

namespace ravix {

// Points the dongle at the desktop's frame copy (again, after it was
// replaced by a larger one).
void takeFrame(RavixDongle* dongle, const XserverDesktop* desktop);

// The screen closes: the dongle is closed and the driver's records for it
// are released, whether it was open or not.
void closeDongle(RavixDongle* dongle);

}  // namespace ravix
