// SPDX-License-Identifier: MIT
// What the dongle object and the update server read of the desktop they
// serve: its screen, its frame copy, its dongle, and the grab of an area
// into the frame copy. The desktop defines these (desktop/DesktopAccess.cpp,
// target rvx_desktop_access): layers below it know the desktop only as this.
// A program that links the dongle object or the server links that target
// too, as it chooses the driver's log.
#pragma once

#include "pixel/PixelBuffer.h"
#include "region/Region.h"
#include "xsrv.h"

struct XserverDesktop;
struct RavixDongle;

namespace ravix {

ScreenPtr desktopScreen(const XserverDesktop* desktop);
// The desktop's frame copy: its pixel format, size and pixels.
FullFramePixelBuffer& desktopFrame(XserverDesktop* desktop);
const FullFramePixelBuffer& desktopFrame(const XserverDesktop* desktop);
RavixDongle* desktopDongle(const XserverDesktop* desktop);
// Runs the desktop's grabRegion operation on the region.
void desktopGrabRegion(XserverDesktop* desktop, const Region* region);

}  // namespace ravix
