// SPDX-License-Identifier: MIT
// The Render extension's picture screen record, present on the screens when
// the configuration asks for Render, with the host's Composite and Glyphs.
#include "render_picture.h"

static int pictureScreenKeyStorage;
extern "C" {
DevPrivateKey PictureScreenPrivateKey = &pictureScreenKeyStorage;
}

namespace x15host {
namespace {

void hostComposite(CARD8 op, PicturePtr pSrc, PicturePtr pMask, PicturePtr pDst, INT16 xSrc, INT16 ySrc, INT16 xMask,
                   INT16 yMask, INT16 xDst, INT16 yDst, CARD16 width, CARD16 height) {
    if (!pSrc || !pDst) return;
    const PictureImage src(pSrc, false), dst(pDst, true);
    if (pMask) {
        const PictureImage mask(pMask, false);
        pixman_image_composite32(static_cast<pixman_op_t>(op), src.image(), mask.image(), dst.image(), src.x(xSrc),
                                 src.y(ySrc), mask.x(xMask), mask.y(yMask), dst.x(xDst), dst.y(yDst), width, height);
    } else {
        pixman_image_composite32(static_cast<pixman_op_t>(op), src.image(), nullptr, dst.image(), src.x(xSrc),
                                 src.y(ySrc), 0, 0, dst.x(xDst), dst.y(yDst), width, height);
    }
    dst.clearPadding(xDst, yDst, width, height);
}

// A glyph's coverage as an a8 image, its rows padded as pixman wants.
struct GlyphImage {
    std::vector<uint32_t> bits;
    pixman_image_t* image = nullptr;
    explicit GlyphImage(GlyphPtr g) {
        const int w = g->info.width, h = g->info.height, stride = (w + 3) / 4 * 4;
        bits.assign(static_cast<size_t>(stride / 4) * h + 1, 0);
        auto* rows = reinterpret_cast<uint8_t*>(bits.data());
        for (int y = 0; y < h && g->bits; ++y)
            for (int x = 0; x < w; ++x) rows[y * stride + x] = g->bits[y * w + x];
        image = pixman_image_create_bits(PIXMAN_a8, w, h, bits.data(), stride);
    }
    ~GlyphImage() {
        if (image) pixman_image_unref(image);
    }
};

struct PlacedGlyph {
    GlyphPtr glyph;
    int left, top;  // of its top-left pixel, destination coordinates
};

// The pen starts at the first list's offset; the source's (xSrc, ySrc)
// lines up with that first glyph origin.
std::vector<PlacedGlyph> placeGlyphs(int nlist, GlyphListPtr lists, GlyphPtr* glyphs) {
    std::vector<PlacedGlyph> out;
    int x = 0, y = 0;
    for (int l = 0; l < nlist; ++l) {
        x += lists[l].xOff;
        y += lists[l].yOff;
        for (int i = 0; i < lists[l].len; ++i, ++glyphs) {
            const GlyphPtr g = *glyphs;
            if (!g) continue;
            out.push_back({g, x - g->info.x, y - g->info.y});
            x += g->info.xOff;
            y += g->info.yOff;
        }
    }
    return out;
}

// Without a mask format each glyph's coverage masks the source on its own;
// with one, the coverages are added up in an a8 mask over all the glyphs
// and the source goes through it once.
void hostGlyphs(CARD8 op, PicturePtr pSrc, PicturePtr pDst, PictFormatPtr maskFormat, INT16 xSrc, INT16 ySrc, int nlist,
                GlyphListPtr lists, GlyphPtr* glyphs) {
    if (!pSrc || !pDst || nlist <= 0) return;
    const int x0 = lists[0].xOff, y0 = lists[0].yOff;
    const std::vector<PlacedGlyph> placed = placeGlyphs(nlist, lists, glyphs);
    const PictureImage src(pSrc, false), dst(pDst, true);
    const auto pop = static_cast<pixman_op_t>(op);
    if (!maskFormat) {
        for (const PlacedGlyph& p : placed) {
            const GlyphImage g(p.glyph);
            pixman_image_composite32(pop, src.image(), g.image, dst.image(), src.x(xSrc + p.left - x0),
                                     src.y(ySrc + p.top - y0), 0, 0, dst.x(p.left), dst.y(p.top), p.glyph->info.width,
                                     p.glyph->info.height);
            dst.clearPadding(p.left, p.top, p.glyph->info.width, p.glyph->info.height);
        }
        return;
    }
    if (placed.empty()) return;
    int x1 = placed[0].left, y1 = placed[0].top, x2 = x1, y2 = y1;
    for (const PlacedGlyph& p : placed) {
        x1 = std::min(x1, p.left);
        y1 = std::min(y1, p.top);
        x2 = std::max(x2, p.left + p.glyph->info.width);
        y2 = std::max(y2, p.top + p.glyph->info.height);
    }
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, x2 - x1, y2 - y1, nullptr, 0);
    if (!mask) return;
    for (const PlacedGlyph& p : placed) {
        const GlyphImage g(p.glyph);
        pixman_image_composite32(PIXMAN_OP_ADD, g.image, nullptr, mask, 0, 0, 0, 0, p.left - x1, p.top - y1,
                                 p.glyph->info.width, p.glyph->info.height);
    }
    pixman_image_composite32(pop, src.image(), mask, dst.image(), src.x(xSrc + x1 - x0), src.y(ySrc + y1 - y0), 0, 0,
                             dst.x(x1), dst.y(y1), x2 - x1, y2 - y1);
    dst.clearPadding(x1, y1, x2 - x1, y2 - y1);
    pixman_image_unref(mask);
}

}  // namespace

void setupRender(ScreenState& s) {
    s.picture.totalPictureSize = sizeof(PictureRec);
    s.picture.Composite = hostComposite;
    s.picture.Glyphs = hostGlyphs;
    dixSetPrivate(&s.screen.devPrivates, PictureScreenPrivateKey, &s.picture);
}

}  // namespace x15host
