// SPDX-License-Identifier: MIT
// Render on the host's screens (Config::render): the picture screen record
// sits in the screen's privates under PictureScreenPrivateKey; pictures are
// made on windows and pixmaps, or of a solid colour; Composite and Glyphs
// requests go through the record's Composite and Glyphs members, so a
// module's wrappers see them, and the host's own members draw for real
// (every Render operator, any mix of the formats below, optional mask).
// Pictures on windows are clipped to the window's clipList. Pictures and
// glyphs left at close() are freed then.
#pragma once
#include <cstdint>
#include <vector>

#include "xsrv.h"

namespace x15host {

// The host's picture format of a PICT_ code: a8r8g8b8, x8r8g8b8, r5g6b5,
// r3g3b2, a8 or a1; null for another.
PictFormatPtr pictFormat(CARD32 format);

// A picture on the drawable, in the format given or the drawable's own (the
// visual's for windows; a8r8g8b8, x8r8g8b8, r5g6b5, a8 or a1 for pixmaps
// of depth 32, 24, 16, 8 or 1). A repeating pixmap picture tiles. Null when
// the format's depth is not the drawable's.
PicturePtr createPicture(DrawablePtr drawable, PictFormatPtr format = nullptr, bool repeat = false);
// A picture of one colour everywhere: premultiplied, 0xAARRGGBB.
PicturePtr createSolidPicture(uint32_t argb);
void freePicture(PicturePtr picture);

// A Composite request; BadRequest when the screen has no Render.
int composite(CARD8 op, PicturePtr src, PicturePtr mask, PicturePtr dst, int xSrc, int ySrc, int xMask, int yMask,
              int xDst, int yDst, int width, int height);

// A glyph of 8-bit coverage, width x height bytes, rows unpadded; (x, y) is
// its origin relative to its top-left pixel, (xOff, yOff) the pen advance.
GlyphPtr createGlyph(int width, int height, int x, int y, int xOff, int yOff, const std::vector<uint8_t>& coverage);
void freeGlyph(GlyphPtr glyph);
// A character of the built-in font as a glyph of full coverage where its
// bitmap is set, origin on the baseline; made once, freed at close().
GlyphPtr textGlyph(char c);

// One list of a CompositeGlyphs request: the pen moves by the offset, then
// each glyph is drawn at the pen, which then advances by the glyph's
// advance. The first list's pen position lines up with (xSrc, ySrc) of the
// source. Lists longer than a request's list can hold are split.
struct GlyphRun {
    int xOff = 0, yOff = 0;
    std::vector<GlyphPtr> glyphs;
};
// A CompositeGlyphs request; with a mask format the glyphs are added up in a
// mask first and the source goes through it once. BadRequest without Render.
int compositeGlyphs(CARD8 op, PicturePtr src, PicturePtr dst, PictFormatPtr maskFormat, int xSrc, int ySrc,
                    const std::vector<GlyphRun>& runs);

}  // namespace x15host
