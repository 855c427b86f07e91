// SPDX-License-Identifier: MIT
// The built-in font's records, made once from its glyph table, and glyph
// lookup by character code.
#include <cstring>

#include "font_glyphs.h"
#include "x15host/font.h"

namespace x15host {
namespace {

constexpr int kCellWidth = 6, kCellHeight = 13, kAscent = 11, kDescent = 2;
constexpr int kRowBytes = 4;  // every glyph row padded to 32 bits
// The glyph table's rows start this far below the cell's top.
constexpr int kFirstGlyphRow = kAscent - kCapRows;
static_assert(kFirstGlyphRow + kGlyphRows <= kCellHeight, "glyph rows fit the cell");

struct BuiltinFont {
    FontRec font{};
    CharInfoRec glyphs[kGlyphCount]{};
    char bits[kGlyphCount][kCellHeight * kRowBytes]{};

    BuiltinFont() {
        const xCharInfo cell = {0, kCellWidth, kCellWidth, kAscent, kDescent, 0};
        for (int i = 0; i < kGlyphCount; ++i) {
            glyphs[i].metrics = cell;
            glyphs[i].bits = bits[i];
            // Table bit 4 is the leftmost pixel; the bitmap's is bit 7.
            for (int r = 0; r < kGlyphRows; ++r)
                bits[i][(kFirstGlyphRow + r) * kRowBytes] = static_cast<char>(kGlyphTable[i][r] << 3);
        }
        FontInfoRec& info = font.info;
        info.firstCol = kFirstChar;
        info.lastCol = kFirstChar + kGlyphCount - 1;
        info.firstRow = info.lastRow = 0;
        info.defaultCh = ' ';
        info.minbounds = info.maxbounds = cell;
        info.fontAscent = kAscent;
        info.fontDescent = kDescent;
        font.refcnt = 1;
        font.glyphs = glyphs;
    }
};

CharInfoPtr lookup(FontPtr f, unsigned row, unsigned col) {
    const FontInfoRec& i = f->info;
    if (row < i.firstRow || row > i.lastRow || col < i.firstCol || col > i.lastCol || !f->glyphs) return nullptr;
    const unsigned cols = i.lastCol - i.firstCol + 1u;
    return &f->glyphs[(row - i.firstRow) * cols + (col - i.firstCol)];
}

}  // namespace

FontPtr builtinFont() {
    static BuiltinFont f;
    return &f.font;
}

CharInfoPtr fontGlyph(FontPtr font, unsigned row, unsigned col) {
    if (!font) return nullptr;
    if (CharInfoPtr ci = lookup(font, row, col)) return ci;
    return lookup(font, font->info.defaultCh >> 8, font->info.defaultCh & 0xFF);
}

}  // namespace x15host
