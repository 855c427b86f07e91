// SPDX-License-Identifier: MIT
#include "module/ModuleOptions.h"

#include "desktop/XserverDesktop.h"

namespace ravix {

int parseDeferUpdateTime(const char* text) {
    if (!text || !*text) return -1;
    int ms = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        ms = ms * 10 + (*c - '0');
        if (ms > kLongestDeferUpdateTime) return -1;
    }
    return ms;
}

void readModuleOptions(pointer opts) {
    const char* text = RVX_MODULE_OPTION(opts, "DeferUpdateTime", "RAVIX_DEFER_UPDATE_TIME");
    if (!text) return;
    const int ms = parseDeferUpdateTime(text);
    if (ms < 0) {
        xf86Msg(X_ERROR, "%s: DeferUpdateTime \"%s\" ignored: a whole number of milliseconds from 0 to %d is taken\n",
                "ravixcloneSetup", text, kLongestDeferUpdateTime);
        return;
    }
    deferUpdateTime = ms;
    if (ms > 0)
        xf86Msg(X_ERROR, "%s: updates deferred by %d ms, sent by a thread of their own\n", "ravixcloneSetup", ms);
}

}  // namespace ravix
