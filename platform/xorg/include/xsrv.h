// SPDX-License-Identifier: MIT
/* The X server interface the module is built against: here the installed
 * Xorg server SDK, with the X server 1.5 names the module is written in
 * mapped onto it. Module code includes only this header. */
#pragma once
#include "xorgadapt/hook_seams.h"
#include "xorgadapt/sdk.h"
#include "xorgadapt/vocabulary.h"

#define RAVIX_PLATFORM_XORG 1
