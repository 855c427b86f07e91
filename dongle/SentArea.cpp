// SPDX-License-Identifier: MIT
#include "dongle/SentArea.h"

#include "dongle/RavixDongle.h"
#include "dongle/ravix_geometry.h"

namespace ravix {

int sentWidth(int width) {
    int w = width < kMinSendWidth ? kMinSendWidth : width;
    if (w % 2) ++w;
    return w;
}

Rect sentArea(const RavixDongle& dongle, Rect box) {
    const SendRect s = fitRegion(box.x1, box.x2, box.y1, box.y2, false, dongle.srcWidth, dongle.srcHeight);
    return s.verdict == Verdict::Send ? Rect{s.x, s.y, s.x + s.w, s.y + s.h} : Rect{0, 0, 0, 0};
}

}  // namespace ravix
