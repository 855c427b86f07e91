// SPDX-License-Identifier: MIT
// Render's objects on the host: picture formats, pictures on drawables and
// of solid colours, glyphs, and the Composite and CompositeGlyphs requests,
// which go through the screen's picture members.
#include <algorithm>
#include <memory>

#include "render_picture.h"
#include "x15host/font.h"
#include "x15host/render.h"

namespace x15host {
namespace {

// Keeps the Render objects made on the host and turns drawing requests into calls on the
// destination screen's picture record. Pictures and glyphs go into one function-local store when
// created, and the free functions look an object up there before releasing it. composite and
// compositeGlyphs check their arguments, narrow them to protocol widths and call the record's
// Composite or Glyphs member. PictureImage gives such drawing code a pixman view of a picture for
// one scope. releaseRender empties the store, so pointers handed out earlier are dead after it.
PictFormatRec kFormats[] = {
    {0x40, PICT_a8r8g8b8, PictTypeDirect, 32}, {0x41, PICT_x8r8g8b8, PictTypeDirect, 24},
    {0x42, PICT_r5g6b5, PictTypeDirect, 16},   {0x43, PICT_r3g3b2, PictTypeDirect, 8},
    {0x44, PICT_a8, PictTypeDirect, 8},        {0x45, PICT_a1, PictTypeDirect, 1},
};

// Bits per pixel can exceed the depth: PICT_x8r8g8b8 gives 32 here although its table entry has
// depth 24.
int bppOf(CARD32 format) { return static_cast<int>(format >> 24); }

struct RenderObjects {
    // Each picture has its own allocation, so the PicturePtr handed out stays valid while the
    // vector grows.
    std::vector<std::unique_ptr<HostPicture>> pictures;
    std::vector<GlyphPtr> glyphs;
    // These pointers borrow from glyphs, which holds the same objects for release.
    GlyphPtr text[128] = {};
};
RenderObjects& objects() {
    static RenderObjects o;
    return o;
}

// At depth 8 a window holds r3g3b2 colour, while another drawable is read as a8 coverage. An
// unlisted window depth also yields r3g3b2, which createPicture then refuses because the depths
// differ.
PictFormatPtr defaultFormat(DrawablePtr d) {
    if (d->type == DRAWABLE_WINDOW) {
        switch (d->depth) {
            case 24: return pictFormat(PICT_x8r8g8b8);
            case 16: return pictFormat(PICT_r5g6b5);
            default: return pictFormat(PICT_r3g3b2);
        }
    }
    switch (d->depth) {
        case 32: return pictFormat(PICT_a8r8g8b8);
        case 24: return pictFormat(PICT_x8r8g8b8);
        case 16: return pictFormat(PICT_r5g6b5);
        case 8: return pictFormat(PICT_a8);
        case 1: return pictFormat(PICT_a1);
        default: return nullptr;
    }
}

HostPicture* newPicture() {
    objects().pictures.push_back(std::make_unique<HostPicture>());
    HostPicture* p = objects().pictures.back().get();
    p->rec.refcnt = 1;
    return p;
}

// A solid picture has no drawable and so no screen, which makes it BadRequest as a destination.
PictureScreenPtr pictureScreenOf(PicturePtr p) {
    if (!p || !p->pDrawable) return nullptr;
    return GetPictureScreenIfSet(p->pDrawable->pScreen);
}

}  // namespace

PictFormatPtr pictFormat(CARD32 format) {
    for (PictFormatRec& f : kFormats)
        if (f.format == format) return &f;
    return nullptr;
}

// The cast holds only for records made by newPicture, where rec is the first member.
HostPicture* hostPicture(PicturePtr p) { return reinterpret_cast<HostPicture*>(p); }

PicturePtr createPicture(DrawablePtr d, PictFormatPtr format, bool repeat) {
    if (!d) return nullptr;
    if (!format) format = defaultFormat(d);
    if (!format || format->depth != d->depth || bppOf(format->format) != d->bitsPerPixel) return nullptr;
    HostPicture* p = newPicture();
    p->rec.pDrawable = d;
    p->rec.pFormat = format;
    p->rec.format = format->format;
    p->repeat = repeat;
    return &p->rec;
}

PicturePtr createSolidPicture(uint32_t argb) {
    HostPicture* p = newPicture();
    p->rec.pFormat = pictFormat(PICT_a8r8g8b8);
    p->rec.format = PICT_a8r8g8b8;
    p->solid = true;
    p->argb = argb;
    return &p->rec;
}

void freePicture(PicturePtr picture) {
    auto& all = objects().pictures;
    // Only addresses are compared, so null or a picture outside the store is ignored without being
    // read.
    auto it = std::find_if(all.begin(), all.end(), [picture](const auto& p) { return &p->rec == picture; });
    if (it == all.end()) return;
    dixFreePrivates((*it)->rec.devPrivates);
    all.erase(it);
}

PictureImage::PictureImage(PicturePtr p, bool destination) {
    const HostPicture* h = hostPicture(p);
    if (h->solid) {
        // Multiplying by 0x101 repeats the byte and spans the full 16-bit range: 0x80 becomes
        // 0x8080 and 0xFF becomes 0xFFFF.
        const auto c16 = [&](int shift) { return static_cast<uint16_t>((h->argb >> shift & 0xFF) * 0x101); };
        const pixman_color_t c = {c16(16), c16(8), c16(0), c16(24)};
        image_ = pixman_image_create_solid_fill(&c);
        return;
    }
    const PixelTarget t = pixelTarget(p->pDrawable);
    image_ = pixman_image_create_bits(static_cast<pixman_format_code_t>(p->format), t.width, t.height,
                                      reinterpret_cast<uint32_t*>(t.bits), t.stride);
    ox_ = t.originX;
    oy_ = t.originY;
    target_ = t;
    padded_ = p->format == PICT_x8r8g8b8;
    if (!image_) return;
    const bool window = p->pDrawable->type == DRAWABLE_WINDOW;
    // The cast relies on the server's region having the layout of pixman's 16-bit region. Pixman
    // copies it, so later clip changes do not reach this image.
    if (destination && window)
        pixman_image_set_clip_region(
            image_, reinterpret_cast<pixman_region16_t*>(&reinterpret_cast<WindowPtr>(p->pDrawable)->clipList));
    if (h->repeat && !window) pixman_image_set_repeat(image_, PIXMAN_REPEAT_NORMAL);
}

void PictureImage::clearPadding(int x, int y, int width, int height) const {
    if (!padded_) return;
    // The box is moved to image coordinates and cut to the target, so it may hang over the edges.
    // With an offset of 10, x = -15 and width = 20 clear columns 0 to 14.
    const int x1 = std::max(this->x(x), 0), x2 = std::min(this->x(x) + width, target_.width);
    const int y1 = std::max(this->y(y), 0), y2 = std::min(this->y(y) + height, target_.height);
    for (int row = y1; row < y2; ++row)
        for (int col = x1; col < x2; ++col) target_.at(col, row)[3] = 0;
}

PictureImage::~PictureImage() {
    if (image_) pixman_image_unref(image_);
}

int composite(CARD8 op, PicturePtr src, PicturePtr mask, PicturePtr dst, int xSrc, int ySrc, int xMask, int yMask,
              int xDst, int yDst, int width, int height) {
    PictureScreenPtr ps = pictureScreenOf(dst);
    if (!ps) return BadRequest;
    if (!src || width < 0 || height < 0) return BadValue;
    // Sizes are capped before the cast, as 65536 would otherwise wrap to 0.
    ps->Composite(op, src, mask, dst, clamp16(xSrc), clamp16(ySrc), clamp16(xMask), clamp16(yMask), clamp16(xDst),
                  clamp16(yDst), static_cast<CARD16>(std::min(width, 0xFFFF)),
                  static_cast<CARD16>(std::min(height, 0xFFFF)));
    return Success;
}

GlyphPtr createGlyph(int width, int height, int x, int y, int xOff, int yOff, const std::vector<uint8_t>& coverage) {
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
    auto* g = new GlyphRec{};
    g->refcnt = 1;
    g->info = {
        static_cast<CARD16>(width), static_cast<CARD16>(height), clamp16(x), clamp16(y), clamp16(xOff), clamp16(yOff)};
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    g->bits = new unsigned char[size + 1]();
    std::copy_n(coverage.begin(), std::min(size, coverage.size()), g->bits);
    objects().glyphs.push_back(g);
    return g;
}

void freeGlyph(GlyphPtr glyph) {
    auto& all = objects().glyphs;
    auto it = std::find(all.begin(), all.end(), glyph);
    if (it == all.end()) return;
    all.erase(it);
    // The cache must forget the glyph before it is deleted, or textGlyph would hand out a dead
    // pointer.
    for (GlyphPtr& t : objects().text)
        if (t == glyph) t = nullptr;
    dixFreePrivates(glyph->devPrivates);
    delete[] glyph->bits;
    delete glyph;
}

GlyphPtr textGlyph(char c) {
    const auto code = static_cast<unsigned char>(c);
    GlyphPtr& cached = objects().text[code & 0x7F];
    // The mask keeps the index in bounds, and this test stops code 0xE9 from using slot 0x69.
    // Codes from 128 up get a new glyph on each call.
    if (code < 128 && cached) return cached;
    const CharInfoPtr ci = fontGlyph(builtinFont(), 0, code);
    if (!ci) return nullptr;
    const xCharInfo& m = ci->metrics;
    // Font rows are padded to 32 bits: a width of 9 takes 4 bytes and 33 takes 8.
    const int w = m.rightSideBearing - m.leftSideBearing, h = m.ascent + m.descent, rowBytes = (w + 31) / 32 * 4;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            coverage[size_t(y * w + x)] = (ci->bits[y * rowBytes + x / 8] >> (7 - x % 8) & 1) ? 0xFF : 0;
    // Placement subtracts x from the pen, hence the negated bearing: with a bearing of 2 and the
    // pen at 100, the left edge lands at 102.
    GlyphPtr g = createGlyph(w, h, -m.leftSideBearing, m.ascent, m.characterWidth, 0, coverage);
    if (code < 128) cached = g;
    return g;
}

int compositeGlyphs(CARD8 op, PicturePtr src, PicturePtr dst, PictFormatPtr maskFormat, int xSrc, int ySrc,
                    const std::vector<GlyphRun>& runs) {
    PictureScreenPtr ps = pictureScreenOf(dst);
    if (!ps) return BadRequest;
    if (!src) return BadValue;
    // A list holds at most 255 glyphs; a longer run goes on in lists that
    // do not move the pen.
    std::vector<GlyphListRec> lists;
    std::vector<GlyphPtr> glyphs;
    for (const GlyphRun& r : runs) {
        size_t i = 0;
        do {
            const size_t n = std::min<size_t>(255, r.glyphs.size() - i);
            lists.push_back(
                {i ? INT16(0) : clamp16(r.xOff), i ? INT16(0) : clamp16(r.yOff), static_cast<CARD8>(n), maskFormat});
            glyphs.insert(glyphs.end(), r.glyphs.begin() + long(i), r.glyphs.begin() + long(i + n));
            i += n;
        } while (i < r.glyphs.size());
    }
    ps->Glyphs(op, src, dst, maskFormat, clamp16(xSrc), clamp16(ySrc), static_cast<int>(lists.size()), lists.data(),
               glyphs.data());
    return Success;
}

void releaseRender() {
    RenderObjects& o = objects();
    while (!o.glyphs.empty()) freeGlyph(o.glyphs.back());
    while (!o.pictures.empty()) freePicture(&o.pictures.back()->rec);
}

}  // namespace x15host
