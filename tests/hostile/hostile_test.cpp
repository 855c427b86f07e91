// SPDX-License-Identifier: MIT
// Random hostile input through the whole mirror: what X clients can send and what the module
// is then handed. Drawing requests and reported regions with coordinates at the ends of the
// 16-bit range, negative or of zero size; cursors from 0 x 0 to very large, with hot spots
// anywhere; Xv pictures of zero, huge and odd sizes, unsupported image ids and windows
// anywhere; mode switches to sizes no dongle mode fits. Under the sanitizer build a read or
// write outside any buffer ends the run; in every build the dongle's picture must still equal
// the screen (outside the cursor) whenever the mirror has a mode for the screen.
//
// RAVIX_NIGHTLY runs 10^6 operations over the three screen depths instead of the CI size's
// 40,000; RAVIX_SEED replays a run (docs/reliability.md).
#include <cstdio>

#include "tests/support/MirrorRig.h"

namespace {

using rig::Random;
using rig::rect;

struct HostileCase {
    const char* name;
    int depth;
    int operations;         // at CI size
    int nightlyOperations;  // 10^6 over the three depths
    uint64_t seed;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class Hostile : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override { mirror.start(rig::MirrorRig::mode(640, 480, GetParam().depth)); }
    void TearDown() override { mirror.stop(); }

    // ---- values --------------------------------------------------------------------------------
    int W() const { return rig::MirrorRig::width(); }
    int H() const { return rig::MirrorRig::height(); }

    // A 16-bit coordinate: the ends of the range, around 0, around the screen's edges, anything.
    int16_t coord(int edge) {
        switch (random.between(0, 5)) {
            case 0: return random.pick(std::vector<int16_t>{-32768, 32767, -32767, 32766, -1});
            case 1: return int16_t(random.between(-3, 3));
            case 2: return int16_t(edge + random.between(-3, 3));
            case 3: return int16_t(random.between(-32768, 32767));
            default: return int16_t(random.between(-40, edge + 40));
        }
    }
    uint16_t size16(int edge) {
        switch (random.between(0, 4)) {
            case 0: return random.pick(std::vector<uint16_t>{0, 1, 65535, 32768, 32767});
            case 1: return uint16_t(random.between(0, 65535));
            case 2: return uint16_t(edge + random.between(-2, 2));
            default: return uint16_t(random.between(0, 200));
        }
    }
    // A coordinate of the module's int interfaces. What they are handed comes from X regions,
    // boxes of 16-bit coordinates, so it stays within twice that range.
    int anyInt(int edge) {
        if (random.chance(0.1)) return random.pick(std::vector<int>{-65536, 65535, 65536, -32769, 32768});
        return coord(edge);
    }
    xRectangle anyRect() { return xRectangle{coord(W()), coord(H()), size16(W()), size16(H())}; }
    DDXPointRec anyPoint() { return DDXPointRec{coord(W()), coord(H())}; }
    // n items, and one more that must not be drawn.
    std::vector<xRectangle> anyRects(int n) {
        std::vector<xRectangle> r(size_t(n) + 1);
        for (xRectangle& x : r) x = anyRect();
        return r;
    }
    uint32_t anyPixel() { return rig::MirrorRig::screenPixel(random.bits()); }

    // ---- operations ----------------------------------------------------------------------------
    void draw() {
        GCPtr gc = mirror.gcWith(anyPixel());
        gc->lineWidth = uint16_t(random.chance(0.8) ? random.between(0, 3) : random.between(0, 65535) % 64);
        gc->stateChanges |= GCLineWidth;
        x15host::validateGC(gc, rig::MirrorRig::root());
        DrawablePtr root = rig::MirrorRig::root();
        const int n = random.chance(0.05) ? 0 : random.between(1, 8);
        switch (random.between(0, 6)) {
            case 0: gc->ops->PolyFillRect(root, gc, n, anyRects(n).data()); break;
            case 1: {
                std::vector<xSegment> s(size_t(n) + 1);
                for (xSegment& x : s) x = xSegment{coord(W()), coord(H()), coord(W()), coord(H())};
                gc->ops->PolySegment(root, gc, n, s.data());
                break;
            }
            case 2: gc->ops->PolyRectangle(root, gc, n, anyRects(n).data()); break;
            case 3: {
                std::vector<DDXPointRec> p(size_t(n) + 2);
                for (DDXPointRec& x : p) x = anyPoint();
                gc->ops->FillPolygon(root, gc, Complex, CoordModeOrigin, n + 2, p.data());
                break;
            }
            case 4: {
                std::vector<DDXPointRec> p(size_t(n) + 1);
                for (DDXPointRec& x : p) x = anyPoint();
                gc->ops->PolyPoint(root, gc, random.chance(0.5) ? CoordModePrevious : CoordModeOrigin, n, p.data());
                break;
            }
            case 5: {
                const xRectangle r = anyRect();
                rig::MirrorRig::copyArea(gc, r.x, r.y, r.width, r.height, coord(W()), coord(H()));
                break;
            }
            default: {
                // The image's bytes are what its size says; its place is anywhere.
                const int w = random.between(0, 300), h = random.between(0, 100);
                std::vector<uint8_t> pixels(size_t(rig::MirrorRig::imageRowBytes(w)) * h + 1);
                for (uint8_t& b : pixels) b = uint8_t(random.bits());
                gc->ops->PutImage(root, gc, x15host::screen()->rootDepth, coord(W()), coord(H()), w, h, 0, ZPixmap,
                                  reinterpret_cast<char*>(pixels.data()));
            }
        }
    }

    // A region as the drawing hooks report one: extreme boxes included.
    void reportRegion() {
        std::vector<xRectangle> r(size_t(random.between(1, 12)));
        for (xRectangle& x : r) x = anyRect();
        RegionPtr region = miRectsToRegion(int(r.size()), r.data(), CT_UNSORTED);
        XserverDesktop* d = mirror.desktop;
        if (random.chance(0.7))
            d->markChanged(d, region);
        else
            d->markCopied(d, region, anyInt(W()), anyInt(H()));
        miRegionDestroy(region);
    }

    void updateRegion() {
        RavixDongle* d = mirror.dongle;
        d->Zorvek_Update_Region(d, 0, mirror.desktop->frame.data, anyInt(W()), anyInt(W()), anyInt(H()), anyInt(H()));
    }

    void changeCursor() {
        if (random.chance(0.1)) {
            rig::MirrorRig::hideCursor();
            return;
        }
        rig::CursorShape s;
        const bool large = random.chance(0.02);
        s.width = large ? random.between(0, 2048) : random.between(0, 80);
        s.height = large ? random.between(0, 2048) : random.between(0, 80);
        const bool inside = random.chance(0.8) && s.width && s.height;
        s.hotX = inside ? random.between(0, s.width - 1) : random.between(0, 65535);
        s.hotY = inside ? random.between(0, s.height - 1) : random.between(0, 65535);
        const size_t bytes = size_t((s.width + 31) / 32 * 4) * size_t(s.height) + 1;
        s.source.resize(bytes);
        s.mask.resize(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            s.source[i] = uint8_t(random.bits());
            s.mask[i] = random.chance(0.1) ? 0 : uint8_t(random.bits());
        }
        mirror.showCursor(s);
    }

    // The server keeps the pointer on the screen; its edges are the interesting places.
    void moveSprite() {
        const int x = random.chance(0.3) ? random.pick(std::vector<int>{0, W() - 1}) : random.between(0, W() - 1);
        const int y = random.chance(0.3) ? random.pick(std::vector<int>{0, H() - 1}) : random.between(0, H() - 1);
        rig::MirrorRig::moveSprite(x, y);
    }

    // An Xv picture as a client may send it: the bytes are as many as its id and size say
    // (two per pixel for the formats the overlay shows), everything else anything.
    void showVideo() {
        short w = short(random.chance(0.3) ? random.between(-32768, 32767) : random.between(0, 400));
        short h = short(random.chance(0.3) ? random.between(-32768, 32767) : random.between(0, 300));
        if (w > 0 && h > 0 && long(w) * h > 2'000'000) h = short(2'000'000 / w);
        const short drwW =
            random.chance(0.7) ? short(std::max<int>(w, 0) * random.between(1, 3) / 2) : short(size16(W()));
        const short drwH =
            random.chance(0.7) ? short(std::max<int>(h, 0) * random.between(1, 3) / 2) : short(size16(H()));
        const int id =
            random.pick(std::vector<int>{FOURCC_YUY2, FOURCC_RV16, FOURCC_YV12, FOURCC_I420, int(random.bits())});
        std::vector<uint8_t> picture(size_t(std::max<int>(w, 0)) * size_t(std::max<int>(h, 0)) * 2 + 1);
        for (size_t i = 0; i < picture.size(); i += 61) picture[i] = uint8_t(random.bits());
        xv.show(mirror.dongle, coord(W()), coord(H()), drwW, drwH, id, picture.data(), w, h, coord(W()), coord(H()));
    }

    void switchMode() {
        static const std::vector<std::pair<int, int>> sizes = {{640, 480}, {800, 600}, {333, 222}, {640, 480}};
        const auto& s = random.pick(sizes);
        mirror.switchMode(s.first, s.second);
    }

    void anyOperation() {
        const int roll = random.between(0, 99);
        if (roll < 30)
            draw();
        else if (roll < 55)
            reportRegion();
        else if (roll < 62)
            updateRegion();
        else if (roll < 72)
            changeCursor();
        else if (roll < 82)
            moveSprite();
        else if (roll < 95)
            showVideo();
        else if (roll < 97)
            switchMode();
        else
            x15host::runStep();
    }

    // Whenever a mode fits the screen, the dongle's picture is the screen's.
    void expectPicture(int op) {
        if (mirror.dongle->modeIndex == 255 || mirror.dongle->unavailable) return;
        const std::string difference = mirror.pictureDifference(mirror.cursorPlaces());
        if (difference.empty()) return;
        ++mismatched;
        ADD_FAILURE() << "after operation " << op << " (seed " << seed << "): " << difference;
    }

    Random random{0};
    uint64_t seed = 0;
    uint64_t mismatched = 0;
    rig::MirrorRig mirror;
    rig::KeyedAdaptor xv;
};

TEST_P(Hostile, MirrorStaysWholeAndInBounds) {
    const HostileCase& c = GetParam();
    seed = rig::seed(c.seed);
    random = Random(seed);
    const int operations = rig::nightly() ? c.nightlyOperations : c.operations;
    ASSERT_EQ(mirror.pictureDifference(), "") << "the first paint";
    int op = 0;
    for (; op < operations && mismatched < 5; ++op) {
        anyOperation();
        ASSERT_EQ(rig::MirrorRig::driverRecords(), 1) << "operation " << op;
        if (op % 500 == 499) expectPicture(op);
    }
    // Back to a mode the dongle has, and the cursor hidden: the whole picture is the screen's.
    mirror.switchMode(640, 480);
    rig::MirrorRig::hideCursor();
    mirror.fill(rect(0, 0, 2, 2), anyPixel());
    EXPECT_EQ(mirror.dongle->unavailable, 0);
    const std::string difference = mirror.pictureDifference();
    EXPECT_EQ(difference, "") << "at the end (seed " << seed << ")";
    if (!difference.empty()) ++mismatched;
    std::printf("hostile %s seed=%llu operations=%d mismatched=%llu\n", c.name, static_cast<unsigned long long>(seed),
                op, static_cast<unsigned long long>(mismatched));
}

const HostileCase kHostile[] = {
    {"depth24", 24, 20000, 500000, 11},
    {"depth16", 16, 10000, 250000, 12},
    {"depth8", 8, 10000, 250000, 13},
};

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
