// SPDX-License-Identifier: MIT
// Text and glyph operations: glyph bitmaps of the GC's font (or given
// character records) drawn at a pen on the baseline. The image variants
// first fill the text's box, font ascent to font descent over the sum of
// the character widths, with the background.
#include <vector>

#include "gc_ops.h"
#include "painter.h"
#include "x15host/font.h"

namespace x15host {
namespace {

// A glyph's bitmap is its ink box, left bearing to right bearing and
// ascent to descent; rows padded to 32 bits, most significant bit first.
void drawGlyph(const Painter& p, const CharInfoRec& ci, int x, int y, uint32_t pixel) {
    const xCharInfo& m = ci.metrics;
    const int w = m.rightSideBearing - m.leftSideBearing, h = m.ascent + m.descent;
    if (w <= 0 || h <= 0 || !ci.bits) return;
    const int rowBytes = (w + 31) / 32 * 4;
    const auto* bits = reinterpret_cast<const uint8_t*>(ci.bits);
    const auto on = [](const uint8_t* row, int c) { return row[c / 8] >> (7 - c % 8) & 1; };
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = bits + r * rowBytes;
        for (int c = 0; c < w;) {
            if (!on(row, c)) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < w && on(row, end)) ++end;
            p.span(x + m.leftSideBearing + c, x + m.leftSideBearing + end, y - m.ascent + r, pixel);
            c = end;
        }
    }
}

int drawGlyphs(DrawablePtr d, GCPtr gc, int x, int y, unsigned n, CharInfoPtr* glyphs) {
    const Painter p(d, gc);
    for (unsigned i = 0; i < n; ++i) {
        if (!glyphs[i]) continue;
        drawGlyph(p, *glyphs[i], x, y, static_cast<uint32_t>(gc->fgPixel));
        x += glyphs[i]->metrics.characterWidth;
    }
    return x;
}

void drawImageGlyphs(DrawablePtr d, GCPtr gc, int x, int y, unsigned n, CharInfoPtr* glyphs) {
    int width = 0;
    for (unsigned i = 0; i < n; ++i)
        if (glyphs[i]) width += glyphs[i]->metrics.characterWidth;
    const int ascent = gc->font ? FONTASCENT(gc->font) : 0, descent = gc->font ? FONTDESCENT(gc->font) : 0;
    const Painter p(d, gc);
    p.box(std::min(x, x + width), y - ascent, std::max(x, x + width), y + descent, static_cast<uint32_t>(gc->bgPixel));
    drawGlyphs(d, gc, x, y, n, glyphs);
}

// One-byte codes are columns of row 0; two-byte codes come as the protocol
// sends them, the row byte first.
std::vector<CharInfoPtr> glyphs8(GCPtr gc, int count, const char* chars) {
    std::vector<CharInfoPtr> out;
    for (int i = 0; i < count; ++i) out.push_back(fontGlyph(gc->font, 0, static_cast<unsigned char>(chars[i])));
    return out;
}

std::vector<CharInfoPtr> glyphs16(GCPtr gc, int count, const unsigned short* chars) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chars);
    std::vector<CharInfoPtr> out;
    for (int i = 0; i < count; ++i) out.push_back(fontGlyph(gc->font, bytes[2 * i], bytes[2 * i + 1]));
    return out;
}

}  // namespace

int opPolyText8(DrawablePtr d, GCPtr gc, int x, int y, int count, char* chars) {
    std::vector<CharInfoPtr> g = glyphs8(gc, count, chars);
    return drawGlyphs(d, gc, x, y, static_cast<unsigned>(g.size()), g.data());
}

int opPolyText16(DrawablePtr d, GCPtr gc, int x, int y, int count, unsigned short* chars) {
    std::vector<CharInfoPtr> g = glyphs16(gc, count, chars);
    return drawGlyphs(d, gc, x, y, static_cast<unsigned>(g.size()), g.data());
}

void opImageText8(DrawablePtr d, GCPtr gc, int x, int y, int count, char* chars) {
    std::vector<CharInfoPtr> g = glyphs8(gc, count, chars);
    drawImageGlyphs(d, gc, x, y, static_cast<unsigned>(g.size()), g.data());
}

void opImageText16(DrawablePtr d, GCPtr gc, int x, int y, int count, unsigned short* chars) {
    std::vector<CharInfoPtr> g = glyphs16(gc, count, chars);
    drawImageGlyphs(d, gc, x, y, static_cast<unsigned>(g.size()), g.data());
}

void opImageGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, unsigned n, CharInfoPtr* glyphs, pointer) {
    drawImageGlyphs(d, gc, x, y, n, glyphs);
}

void opPolyGlyphBlt(DrawablePtr d, GCPtr gc, int x, int y, unsigned n, CharInfoPtr* glyphs, pointer) {
    drawGlyphs(d, gc, x, y, n, glyphs);
}

}  // namespace x15host
