// SPDX-License-Identifier: MIT
/* The X server interface the module is built against: here the X server 1.5
 * module interface of our own platform layer. Module code includes only
 * this header. */
#pragma once
#include "x15/Xdefs.h"
#include "x15/colormapst.h"
#include "x15/cursorstr.h"
#include "x15/dix.h"
#include "x15/gcstruct.h"
#include "x15/hook_seams.h"
#include "x15/picturestr.h"
#include "x15/privates.h"
#include "x15/regionstr.h"
#include "x15/scrnintstr.h"
#include "x15/windowstr.h"
#include "x15/xf86.h"
#include "x15/xf86Module.h"
#include "x15/xv.h"

#define RAVIX_PLATFORM_X15 1
