// SPDX-License-Identifier: MIT
// Xv on the host's screens (Config::xv): the Xv screen record sits in the
// screen's privates under XvGetScreenKey(). Its adaptors are those of
// Config::xvAdaptors, each with the XFree86 Xv layer's records: the
// adaptor's devPriv.ptr is its XvAdaptorRecPrivate with the driver's
// functions, each port's devPriv.ptr its XvPortRecPrivate, whose DevPriv.ptr
// is the driver's own port data. The host's driver functions record every
// call (xvCalls()). Requests go through the screen's current adaptor list
// and the driver functions found in it at the time, so a module that
// narrows the list or wraps a function sees them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "xsrv.h"

namespace x15host {

struct XvAdaptorConfig {
    std::string name = "host video overlay";
    std::vector<int> images = {FOURCC_YUY2};  // FOURCC_YUY2, _YV12, _I420 or _RV16
    int ports = 1;
    bool acceptsColorKey = true;   // SetPortAttribute takes "XV_COLORKEY"; otherwise BadMatch
    bool paintsColorKey = true;    // PutImage fills its clip boxes with the port's colour key
    int putImageResult = Success;  // what the driver's PutImage returns
    INT32 colorKey = 0x0000FE;     // every port's colour key at start
};

// The configuration of adaptor i (in configuration order) of a started
// screen; changes hold from the next driver call on.
XvAdaptorConfig& xvAdaptorConfig(int adaptor, int screen = 0);

struct XvCall {
    enum Kind { SetPortAttribute, GetPortAttribute, PutImage, StopVideo };
    Kind kind = PutImage;
    int adaptor = 0, port = 0;  // configuration order
    Atom attribute = 0;
    INT32 value = 0;  // set, or answered
    short srcX = 0, srcY = 0, drwX = 0, drwY = 0, srcW = 0, srcH = 0, drwW = 0, drwH = 0;
    int image = 0;
    const unsigned char* buf = nullptr;
    short width = 0, height = 0;
    Bool sync = FALSE;
    std::vector<BoxRec> clipBoxes;
    DrawablePtr drawable = nullptr;
    Bool exit = FALSE;
    int result = Success;
};
const std::vector<XvCall>& xvCalls();
void clearXvCalls();

// Bytes of an image of the format: packed 16-bit formats two per pixel,
// the planar 4:2:0 ones a full luma plane and two quarter planes.
size_t xvImageSize(int image, int width, int height);

// An XvPutImage request onto a window, with the adaptor and port indexes
// of the screen's current adaptor list. The driver gets the destination in
// screen coordinates and the window's visible part of it as clip boxes.
struct XvPutImageArgs {
    int adaptor = 0, port = 0;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int drwX = 0, drwY = 0, drwW = 0, drwH = 0;
    int image = FOURCC_YUY2;
    const unsigned char* buf = nullptr;
    int width = 0, height = 0;
    bool sync = false;
};
// The driver's result; BadRequest without Xv, BadValue for an adaptor or
// port that is not there, BadMatch for a pixmap, another screen's window
// or an image the adaptor does not list.
int xvPutImage(DrawablePtr drawable, const XvPutImageArgs& args);
int xvStopVideo(int adaptor, int port = 0, bool exit = false, int screen = 0);
int xvSetPortAttribute(int adaptor, int port, const std::string& attribute, INT32 value, int screen = 0);
int xvGetPortAttribute(int adaptor, int port, const std::string& attribute, INT32* value, int screen = 0);

}  // namespace x15host
