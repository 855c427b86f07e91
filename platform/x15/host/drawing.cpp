// SPDX-License-Identifier: MIT
// The host's GCOps table, in the X server's member order.
#include "gc_ops.h"

namespace x15host {

GCOps hostGCOps = {
    opFillSpans,   opSetSpans,      opPutImage,    opCopyArea,      opCopyPlane,    opPolyPoint,   opPolylines,
    opPolySegment, opPolyRectangle, opPolyArc,     opFillPolygon,   opPolyFillRect, opPolyFillArc, opPolyText8,
    opPolyText16,  opImageText8,    opImageText16, opImageGlyphBlt, opPolyGlyphBlt, opPushPixels,  {nullptr},
};

}  // namespace x15host
