// SPDX-License-Identifier: MIT
// Scenario commands that draw: the GC state, every core drawing request,
// and Render's Composite and Glyphs.
#include <sstream>

#include "script_state.h"
#include "x15host/host.h"
#include "x15host/render.h"

namespace x15host {
namespace {

// The position in the list is the value stored in the GC, so each list has to keep the order of
// the X constants: "butt" is 1 as CapButt is, and "winding" is 1 as WindingRule is.
int pick(Args& a, const std::string& value, std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* n : names) {
        if (value == n) return i;
        ++i;
    }
    a.fail("\"" + value + "\" is none of the choices");
    return 0;
}

// Reads rectangles separated by slashes: "0,0,10,10/20,0,5,5" gives two, and an empty text gives
// none.
std::vector<xRectangle> clipRects(Args& a, const std::string& text) {
    std::vector<xRectangle> out;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, '/')) {
        int x, y, w, h;
        char rest;
        // The extra %c catches text after the fourth number: "1,2,3,4x" converts five items and is
        // refused.
        if (sscanf(item.c_str(), "%d,%d,%d,%d%c", &x, &y, &w, &h, &rest) != 4 || w < 0 || h < 0) {
            a.fail("a clip rectangle is X,Y,W,H: \"" + item + "\"");
            return out;
        }
        out.push_back({clamp16(x), clamp16(y), static_cast<CARD16>(w), static_cast<CARD16>(h)});
    }
    return out;
}

// gc: sets the components named and hands them to every GC of the script.
void gcCommand(Args& a) {
    ScriptState& s = scriptState();
    GCValues& v = s.values;
    unsigned long mask = 0;
    const auto set = [&](const char* key, unsigned long bit, auto apply) {
        if (!a.hasOption(key)) return;
        apply(a.option(key));
        mask |= bit;
    };
    set("fg", GCForeground, [&](const std::string& c) { v.foreground = a.pixel(c); });
    set("bg", GCBackground, [&](const std::string& c) { v.background = a.pixel(c); });
    set("width", GCLineWidth, [&](const std::string& n) { v.lineWidth = a.number(n); });
    set("cap", GCCapStyle, [&](const std::string& c) {
        v.capStyle = pick(a, c, {"notlast", "butt", "round", "projecting"});
    });
    set("join", GCJoinStyle, [&](const std::string& c) { v.joinStyle = pick(a, c, {"miter", "round", "bevel"}); });
    set("rule", GCFillRule, [&](const std::string& c) { v.fillRule = pick(a, c, {"evenodd", "winding"}); });
    set("arc", GCArcMode, [&](const std::string& c) { v.arcMode = pick(a, c, {"chord", "pie"}); });
    set("subwindow", GCSubwindowMode, [&](const std::string& c) { v.subwindowMode = pick(a, c, {"clip", "include"}); });
    set("exposures", GCGraphicsExposures, [&](const std::string& c) {
        v.graphicsExposures = pick(a, c, {"off", "on"});
    });
    const bool clipChange = a.hasOption("clip");
    std::vector<xRectangle> clip;
    if (clipChange && a.option("clip") != "none") clip = clipRects(a, a.option("clip"));
    if (a.failed()) return;
    s.mask |= mask;
    if (clipChange) {
        s.clipped = a.option("clip") != "none";
        s.clip = clip;
    }
    for (auto& g : s.gcs) {
        if (changeGC(g.second, mask, v)) return a.fail("the GC refused a value");
        if (clipChange && s.clipped) setClipRectangles(g.second, 0, 0, s.clip);
        if (clipChange && !s.clipped) changeGC(g.second, GCClipMask, v);
    }
}

// One drawing request on the drawable of the first word; refused ones fail.
template <typename Draw>
void drawOn(Args& a, Draw draw) {
    // Word 0 names the target. It is resolved before the GC, because the GC is chosen by the depth
    // of the drawable.
    DrawablePtr d = a.drawable(0);
    if (a.failed()) return;
    GCPtr gc = scriptGC(d);
    if (!gc) return a.fail("no GC could be made");
    const int rc = draw(d, gc);
    // Most callers parse their numbers inside draw, so a failure recorded there is kept in
    // preference to the request's error code.
    if (!a.failed() && rc != Success) a.fail(a.command() + " was refused with error " + std::to_string(rc));
}

// Takes the numbers in pairs; the loop condition leaves out an incomplete last pair, so it never
// reads past the end.
std::vector<DDXPointRec> points(const std::vector<int>& n) {
    std::vector<DDXPointRec> out;
    for (size_t i = 0; i + 1 < n.size(); i += 2) out.push_back({clamp16(n[i]), clamp16(n[i + 1])});
    return out;
}

// Takes X Y W H groups. Sizes are unsigned in the request, so a negative one is raised to 0 first;
// -1 would otherwise turn into 65535.
std::vector<xRectangle> rects(const std::vector<int>& n) {
    std::vector<xRectangle> out;
    for (size_t i = 0; i + 3 < n.size(); i += 4)
        out.push_back({clamp16(n[i]), clamp16(n[i + 1]), static_cast<CARD16>(std::max(n[i + 2], 0)),
                       static_cast<CARD16>(std::max(n[i + 3], 0))});
    return out;
}

// Takes X Y W H START EXTENT. Angles are given in degrees and sent in 64ths: 90 becomes 5760 and a
// full circle 23040, which still fits 16 bits.
std::vector<xArc> arcs(const std::vector<int>& n) {
    std::vector<xArc> out;
    for (size_t i = 0; i + 5 < n.size(); i += 6)
        out.push_back({clamp16(n[i]), clamp16(n[i + 1]), static_cast<CARD16>(std::max(n[i + 2], 0)),
                       static_cast<CARD16>(std::max(n[i + 3], 0)), clamp16(n[i + 4] * 64), clamp16(n[i + 5] * 64)});
    return out;
}

// Outlined and filled arcs take the same arguments, so the caller passes the request to make.
void drawArcs(Args& a, int (*request)(DrawablePtr, GCPtr, const std::vector<xArc>&)) {
    drawOn(a, [&](DrawablePtr d, GCPtr gc) { return request(d, gc, arcs(a.integersFrom(1, 6))); });
}

// The text is one word, so a text with spaces has to be quoted. The image form also paints the
// background behind the characters.
void drawText(Args& a, bool image) {
    drawOn(a, [&](DrawablePtr d, GCPtr gc) {
        const int x = a.integer(1), y = a.integer(2);
        const std::string& text = a.word(3);
        return image ? imageText8(d, gc, x, y, text) : polyText8(d, gc, x, y, text);
    });
}

// copy SRC DST SX SY W H DX DY, and copy-plane with a PLANE after them.
void copyCommand(Args& a, bool plane) {
    DrawablePtr src = a.drawable(0);
    a.need(plane ? 9 : 8);
    const std::vector<int> n = a.integersFrom(2, plane ? 7 : 6);
    // Checked before n is indexed: need() and the group size together make sure that all 6 or 7
    // numbers are there.
    if (a.failed()) return;
    // drawOn() draws on the first word, which is SRC in a. This second Args has DST there, so the
    // target and its GC come from DST while SRC is only read.
    Args dst(a.line(), {a.command(), a.word(1)}, {});
    drawOn(dst, [&](DrawablePtr d, GCPtr gc) {
        if (plane) return copyPlane(src, d, gc, n[0], n[1], n[2], n[3], n[4], n[5], static_cast<unsigned long>(n[6]));
        return copyArea(src, d, gc, n[0], n[1], n[2], n[3], n[4], n[5]);
    });
    // The runner looks only at a, so a failure recorded in dst has to be passed on.
    if (dst.failed()) a.fail(dst.error());
}

// A generated ZPixmap picture at the drawable's depth: a colour gradient,
// or 4-pixel squares of the GC's foreground and background.
std::vector<uint8_t> imageBits(DrawablePtr d, int w, int h, bool checker) {
    const ScriptState& s = scriptState();
    PixelTarget t;
    t.bitsPerPixel = d->bitsPerPixel;
    t.bytesPerPixel = d->bitsPerPixel / 8;
    // The same padding as the framebuffer's rows, which is the row layout a ZPixmap upload uses
    // here.
    t.stride = paddedRowBytes(w, d->bitsPerPixel);
    t.width = w;
    t.height = h;
    // The four extra bytes keep the vector from being empty when the width or height is 0.
    std::vector<uint8_t> bits(size_t(t.stride) * size_t(h) + 4);
    t.bits = bits.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red grows from 0 at the left to 0xFFFF at the right, green likewise from top to
            // bottom. The max() avoids a division by zero for a side of one pixel, and the 4096
            // limit in the image command keeps the product within int.
            const uint16_t r = uint16_t(x * 0xFFFF / std::max(w - 1, 1)), g = uint16_t(y * 0xFFFF / std::max(h - 1, 1));
            // Checker squares alternate by the sum of the square indexes: at 5,0 the sum is 1 and
            // the background is used. Otherwise the root depth goes through pixelFor(), depth 32
            // gets opaque ARGB written directly, and other depths a plain diagonal ramp.
            uint32_t p;
            if (checker)
                p = uint32_t((x / 4 + y / 4) % 2 ? s.values.background : s.values.foreground);
            else if (d->depth == d->pScreen->rootDepth)
                p = pixelFor(r, g, 0x8000);
            else if (d->depth == 32)
                p = 0xFF000000u | uint32_t(r >> 8) << 16 | uint32_t(g >> 8) << 8 | 0x80;
            else
                p = uint32_t(x + y);
            // Cuts the value down to the bits of the depth, 0xFF for depth 8. Depth 32 is left out
            // because shifting a 32-bit value by 32 is undefined.
            t.set(x, y, d->depth >= 32 ? p : p & ((1u << d->depth) - 1));
        }
    return bits;
}

CARD8 renderOp(Args& a, const std::string& name) {
    static const std::map<std::string, CARD8> ops = {
        {"clear", PictOpClear}, {"src", PictOpSrc}, {"over", PictOpOver}, {"add", 12}};
    auto it = ops.find(name);
    if (it == ops.end()) a.fail("no Render operator \"" + name + "\"");
    return it == ops.end() ? PictOpOver : it->second;
}

// One picture per drawable, made at first use and kept under its address. Whoever frees a drawable
// must drop its entry first, as the free and destroy commands do, or a new drawable at the same
// address would find the old picture.
PicturePtr pictureOf(Args& a, DrawablePtr d) {
    ScriptState& s = scriptState();
    auto it = s.pictures.find(d);
    if (it != s.pictures.end()) return it->second;
    PicturePtr p = createPicture(d);
    if (!p) a.fail("no picture can be made on it");
    if (p) s.pictures[d] = p;
    return p;
}

// A source word: a drawable's picture, or a solid colour the caller frees.
PicturePtr sourceOf(Args& a, const std::string& word, PicturePtr* solid) {
    // A drawable's name wins over a colour: a pixmap called "red" is used in place of the colour
    // red. Its picture belongs to the cache, so *solid is left untouched.
    if (DrawablePtr d = scriptDrawable(word)) return pictureOf(a, d);
    *solid = createSolidPicture(a.argb(word));
    return *solid;
}

// The words are OP SRC DST SX SY DX DY W H, with the mask as an option. Failures do not return
// early, so that a solid source is freed at the end on every path.
void compositeCommand(Args& a) {
    a.need(9);
    const CARD8 op = renderOp(a, a.word(0));
    PicturePtr solid = nullptr;
    PicturePtr src = sourceOf(a, a.word(1), &solid);
    DrawablePtr dst = a.drawable(2);
    const std::vector<int> n = {a.integer(3), a.integer(4), a.integer(5), a.integer(6), a.integer(7), a.integer(8)};
    PicturePtr mask = nullptr;
    if (a.hasOption("mask")) {
        DrawablePtr m = scriptDrawable(a.option("mask"));
        if (!m) a.fail("no mask \"" + a.option("mask") + "\"");
        if (m) mask = pictureOf(a, m);
    }
    // dst is null after a failure, so its picture is looked up only when all went well.
    PicturePtr dstPicture = a.failed() ? nullptr : pictureOf(a, dst);
    if (!a.failed()) {
        // The mask is read from its own origin, 0,0, whatever the source offset is.
        const int rc = composite(op, src, mask, dstPicture, n[0], n[1], 0, 0, n[2], n[3], n[4], n[5]);
        if (rc) a.fail("composite was refused with error " + std::to_string(rc));
    }
    freePicture(solid);
}

void glyphsCommand(Args& a) {
    a.need(6);
    const CARD8 op = renderOp(a, a.word(0));
    const uint32_t argb = a.argb(a.word(1));
    DrawablePtr d = a.drawable(2);
    const int x = a.integer(3), y = a.integer(4);
    const std::string& text = a.word(5);
    PicturePtr dst = a.failed() ? nullptr : pictureOf(a, d);
    // The last early return comes before the solid picture is made, so none is left unfreed.
    if (a.failed()) return;
    GlyphRun run{x, y, {}};
    // One glyph per byte of the text, all in a single run that starts at x,y.
    for (char c : text) run.glyphs.push_back(textGlyph(c));
    PicturePtr src = createSolidPicture(argb);
    const int rc = compositeGlyphs(op, src, dst, nullptr, 0, 0, {run});
    freePicture(src);
    if (rc) a.fail("glyphs were refused with error " + std::to_string(rc));
}

}  // namespace

void addDrawCommands(CommandTable& t) {
    t["gc"] = gcCommand;
    t["fill"] = [](Args& a) {
        drawOn(a, [&](DrawablePtr d, GCPtr gc) { return polyFillRect(d, gc, rects(a.integersFrom(1, 4))); });
    };
    t["spans"] = [](Args& a) {
        drawOn(a, [&](DrawablePtr d, GCPtr gc) {
            const std::vector<int> n = a.integersFrom(1, 3);
            std::vector<DDXPointRec> at;
            std::vector<int> widths;
            for (size_t i = 0; i + 2 < n.size(); i += 3) {
                at.push_back({clamp16(n[i]), clamp16(n[i + 1])});
                widths.push_back(std::max(n[i + 2], 0));
            }
            return fillSpans(d, gc, at, widths);
        });
    };
    t["points"] = [](Args& a) {
        const int mode = a.flag("relative") ? CoordModePrevious : CoordModeOrigin;
        drawOn(a, [&](DrawablePtr d, GCPtr gc) { return polyPoint(d, gc, mode, points(a.integersFrom(1, 2))); });
    };
    t["line"] = [](Args& a) {
        const int mode = a.flag("relative") ? CoordModePrevious : CoordModeOrigin;
        drawOn(a, [&](DrawablePtr d, GCPtr gc) { return polyLine(d, gc, mode, points(a.integersFrom(1, 2))); });
    };
    t["segments"] = [](Args& a) {
        drawOn(a, [&](DrawablePtr d, GCPtr gc) {
            const std::vector<int> n = a.integersFrom(1, 4);
            std::vector<xSegment> segs;
            for (size_t i = 0; i + 3 < n.size(); i += 4)
                segs.push_back({clamp16(n[i]), clamp16(n[i + 1]), clamp16(n[i + 2]), clamp16(n[i + 3])});
            return polySegment(d, gc, segs);
        });
    };
    t["rect"] = [](Args& a) {
        drawOn(a, [&](DrawablePtr d, GCPtr gc) { return polyRectangle(d, gc, rects(a.integersFrom(1, 4))); });
    };
    t["poly"] = [](Args& a) {
        const int mode = a.flag("relative") ? CoordModePrevious : CoordModeOrigin;
        drawOn(a,
               [&](DrawablePtr d, GCPtr gc) { return fillPoly(d, gc, Complex, mode, points(a.integersFrom(1, 2))); });
    };
    t["arc"] = [](Args& a) { drawArcs(a, polyArc); };
    t["fill-arc"] = [](Args& a) { drawArcs(a, polyFillArc); };
    t["text"] = [](Args& a) { drawText(a, false); };
    t["image-text"] = [](Args& a) { drawText(a, true); };
    t["image"] = [](Args& a) {
        const bool checker = a.flag("checker");
        a.flag("gradient");
        drawOn(a, [&](DrawablePtr d, GCPtr gc) {
            const int x = a.integer(1), y = a.integer(2), w = a.integer(3), h = a.integer(4);
            if (a.failed() || w < 0 || h < 0 || w > 4096 || h > 4096) return BadValue;
            const std::vector<uint8_t> bits = imageBits(d, w, h, checker);
            return putImage(d, gc, d->depth, x, y, w, h, 0, ZPixmap, bits.data());
        });
    };
    t["copy"] = [](Args& a) { copyCommand(a, false); };
    t["copy-plane"] = [](Args& a) { copyCommand(a, true); };
    t["composite"] = compositeCommand;
    t["glyphs"] = glyphsCommand;
}

}  // namespace x15host
