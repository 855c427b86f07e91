// The Render extension's picture screen record, present on the screens when
// the configuration asks for Render. Composite and Glyphs draw nothing yet.
#include "state.h"

static int pictureScreenKeyStorage;
extern "C" {
DevPrivateKey PictureScreenPrivateKey = &pictureScreenKeyStorage;
}

namespace x15host {
namespace {
void hostComposite(CARD8, PicturePtr, PicturePtr, PicturePtr, INT16, INT16, INT16, INT16, INT16, INT16,
                   CARD16, CARD16) {}
void hostGlyphs(CARD8, PicturePtr, PicturePtr, PictFormatPtr, INT16, INT16, int, GlyphListPtr, GlyphPtr*) {}
}  // namespace

void setupRender(ScreenState& s) {
    s.picture.totalPictureSize = sizeof(PictureRec);
    s.picture.Composite = hostComposite;
    s.picture.Glyphs = hostGlyphs;
    dixSetPrivate(&s.screen.devPrivates, PictureScreenPrivateKey, &s.picture);
}

}  // namespace x15host
