// SPDX-License-Identifier: MIT
// The host's life cycle: configuration, building the screens and tearing the
// whole server state down again, the way an X server generation begins and ends.
#include <cstdio>

#include "state.h"

namespace x15host {

State& state() {
    static State s;
    return s;
}

unsigned long nextSerialNumber() {
    static unsigned long serial = 0;
    return ++serial;
}

ScreenState& screenState(int index) { return *state().screens.at(static_cast<size_t>(index)); }
ScreenState& screenState(ScreenPtr screen) { return screenState(screen->myNum); }

void configure(const Config& c) { state().config = c; }
const Config& config() { return state().config; }
Faults& faults() { return state().faults; }
bool started() { return state().started; }

namespace {
bool supportedDepth(int depth) { return depth == 8 || depth == 16 || depth == 24; }
}  // namespace

bool start() {
    State& st = state();
    if (st.started) close();
    const Config& c = st.config;
    if (!supportedDepth(c.depth)) {
        xf86Msg(X_ERROR, "host: depth %d is not supported (8, 16 or 24)\n", c.depth);
        return false;
    }
    if (c.numScreens < 1 || c.numScreens > MAXSCREENS || c.modeWidth <= 0 || c.modeHeight <= 0 ||
        c.modeWidth > 0x7fff || c.modeHeight > 0x7fff || c.virtualX > 0x7fff || c.virtualY > 0x7fff) {
        xf86Msg(X_ERROR, "host: %d screens of %dx%d cannot be built\n", c.numScreens, c.modeWidth, c.modeHeight);
        return false;
    }
    for (int i = 0; i < c.numScreens; ++i) {
        st.screens.push_back(std::make_unique<ScreenState>());
        ScreenState& s = *st.screens.back();
        setupScreen(s, i);
        setupWindows(s);
        setupColormaps(s);
        setupCursor(s);
        setupDrawing(s);
        setupXf86Screen(s);
        if (c.render) setupRender(s);
        if (c.xv) setupXv(s);
    }
    st.spriteScreen = 0;
    st.spriteX = st.spriteY = 0;
    st.started = true;
    return true;
}

void close() {
    State& st = state();
    // As at server exit: the clients' resources go first, extensions close
    // down, then the screens close (the module's wrappers still run), and the
    // modules are unloaded last.
    releaseScript();
    resetExtensions();
    if (st.started) closeScreens();
    resetMainLoop();
    resetTimers();
    resetResources();
    resetAtoms();
    resetPrivates();
    resetLoader();
    releaseRender();
    resetXv();
    st.screens.clear();
    st.faults = Faults{};
    st.started = false;
}

}  // namespace x15host
