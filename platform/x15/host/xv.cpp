// The X video extension's screen record, present on the screens when the
// configuration asks for Xv; it has no adaptors yet.
#include "state.h"

static int xvScreenKeyStorage;

extern "C" DevPrivateKey XvGetScreenKey(void) { return &xvScreenKeyStorage; }

namespace x15host {

void setupXv(ScreenState& s) {
    s.xvScreen.version = 2;
    s.xvScreen.revision = 2;
    s.xvScreen.nAdaptors = 0;
    s.xvScreen.pAdaptors = nullptr;
    dixSetPrivate(&s.screen.devPrivates, XvGetScreenKey(), &s.xvScreen);
}

}  // namespace x15host
