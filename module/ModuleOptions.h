// SPDX-License-Identifier: MIT
// The module's options, from its SubSection "ravixclone" of the X
// configuration's Module section:
//
//   Option "DeferUpdateTime" "MS"   the deferred update mode (0 to 1000 ms;
//                                   0, the default: every change is sent
//                                   inside the request that made it)
//
// On the x15 host, whose loader hands over no options, the environment
// variable RAVIX_DEFER_UPDATE_TIME takes the option's place.
#pragma once
#include "xsrv.h"

namespace ravix {

constexpr int kLongestDeferUpdateTime = 1000;

// The deferral a DeferUpdateTime value names: a whole number of
// milliseconds from 0 to kLongestDeferUpdateTime, in decimal digits; -1 for
// anything else.
int parseDeferUpdateTime(const char* text);

// Takes the options the loader handed to the setup function: a value that
// is refused is logged and ignored.
void readModuleOptions(pointer opts);

}  // namespace ravix
