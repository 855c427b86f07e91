// SPDX-License-Identifier: MIT
// The main loop's block and wakeup handlers and one pass of the loop.
#include <sys/select.h>
#include <sys/time.h>

#include "state.h"

namespace x15host {
namespace {

// Runs one pass of the main loop on request: block handlers, a clock advance by the wait, wakeup
// handlers, then the timers that are due. Screens' own handlers come first when blocking and last
// when waking, around the registered ones. Removing a handler only marks its entry; the shared
// list is compacted once no pass is running.
struct Handlers {
    BlockHandlerProcPtr block;
    WakeupHandlerProcPtr wakeup;
    pointer data;
    bool removed;
};

std::vector<Handlers>& handlers() {
    static std::vector<Handlers> h;
    return h;
}
int runningPasses = 0;  // handlers removed during a pass are dropped after it

void dropRemoved() {
    // Erasing during a pass would shift later entries under runStep's index and leave its count n
    // too high. A counter, unlike a flag, also covers a handler that calls runStep itself.
    if (runningPasses) return;
    auto& h = handlers();
    h.erase(std::remove_if(h.begin(), h.end(), [](const Handlers& e) { return e.removed; }), h.end());
}

}  // namespace

void resetMainLoop() { handlers().clear(); }

void runStep(CARD32 waitMs) {
    // 2500 ms becomes 2 s and 500000 µs.
    timeval wait{static_cast<time_t>(waitMs / 1000), static_cast<suseconds_t>(waitMs % 1000 * 1000)};
    timeval* timeout = &wait;
    fd_set readmask;
    FD_ZERO(&readmask);

    ++runningPasses;
    for (int i = 0; i < screenInfo.numScreens; ++i) {
        ScreenPtr s = screenInfo.screens[i];
        if (s && s->BlockHandler) s->BlockHandler(i, s->blockData, &timeout, &readmask);
    }
    // Handlers registered during the pass take part from the next pass on.
    for (size_t i = 0, n = handlers().size(); i < n; ++i) {
        // A copy, since a handler that registers another can make the vector reallocate and leave
        // a reference dangling.
        const Handlers h = handlers()[i];
        if (!h.removed && h.block) h.block(h.data, &timeout, &readmask);
    }
    advanceClock(waitMs);
    for (size_t i = 0, n = handlers().size(); i < n; ++i) {
        const Handlers h = handlers()[i];
        if (!h.removed && h.wakeup) h.wakeup(h.data, 0, &readmask);
    }
    for (int i = 0; i < screenInfo.numScreens; ++i) {
        ScreenPtr s = screenInfo.screens[i];
        if (s && s->WakeupHandler) s->WakeupHandler(i, s->wakeupData, 0, &readmask);
    }
    --runningPasses;
    dropRemoved();
    // Timers run with the pass already closed, so a handler removed by one is erased at once.
    fireDueTimers();
}

}  // namespace x15host

extern "C" {

Bool RegisterBlockAndWakeupHandlers(BlockHandlerProcPtr blockHandler, WakeupHandlerProcPtr wakeupHandler,
                                    pointer blockData) {
    x15host::handlers().push_back({blockHandler, wakeupHandler, blockData, false});
    return TRUE;
}

void RemoveBlockAndWakeupHandlers(BlockHandlerProcPtr blockHandler, WakeupHandlerProcPtr wakeupHandler,
                                  pointer blockData) {
    // One call removes one registration: a triple registered twice needs two removals.
    for (auto& h : x15host::handlers())
        if (!h.removed && h.block == blockHandler && h.wakeup == wakeupHandler && h.data == blockData) {
            h.removed = true;
            break;
        }
    x15host::dropRemoved();
}

}  // extern "C"
