// SPDX-License-Identifier: MIT
// The desktop as the dongle object and the update server read it
// (dongle/DesktopAccess.h).
#include "dongle/DesktopAccess.h"

#include "desktop/XserverDesktop.h"

namespace ravix {

ScreenPtr desktopScreen(const XserverDesktop* desktop) { return desktop->screen; }

FullFramePixelBuffer& desktopFrame(XserverDesktop* desktop) { return desktop->frame; }

const FullFramePixelBuffer& desktopFrame(const XserverDesktop* desktop) { return desktop->frame; }

RavixDongle* desktopDongle(const XserverDesktop* desktop) { return desktop->dongle; }

void desktopGrabRegion(XserverDesktop* desktop, const Region* region) { desktop->grabRegion(desktop, region); }

}  // namespace ravix
