// SPDX-License-Identifier: MIT
// Resolution changes seen by the CreateGC wrapper: the frame copy kept or
// replaced, the dongle re-initialised after that, the pause, and the whole
// screen reported; nothing when the size is unchanged or the GC fails.
#include "tests/hooks/HooksFixture.h"

namespace {

// What the frame copy looked like when the dongle was re-initialised.
struct ReInitSeen {
    int width, height;
    const uint8_t* data;
};

class Resolution : public HooksTest {
protected:
    void SetUp() override {
        HooksTest::SetUp();
        start(mode(1024, 768));
        originalFrame = desktop->frame.data;
        dongle->Zorvek_ReInit = [](RavixDongle* d, XserverDesktop* desk) {
            Resolution& t = static_cast<Resolution&>(current());
            t.reinits.push_back(ReInitSeen{desk->frame.width, desk->frame.height, desk->frame.data});
            return Zorvek_ReInit(d, desk);
        };
    }
    void createGC() { GCHandle gc(x15host::createGC(screen())); }

    const uint8_t* originalFrame = nullptr;
    std::vector<ReInitSeen> reinits;
};

struct ResolutionCase {
    const char* name;
    int width, height;
    int frameWidth, frameHeight;  // of the frame copy afterwards
    bool replaced;
};
std::ostream& operator<<(std::ostream& os, const ResolutionCase& c) { return os << c.name; }

const ResolutionCase kResolutionCases[] = {
    {"SmallerKeepsTheFrameCopy", 800, 600, 1024, 768, false},
    {"LargerReplacesIt", 1280, 1024, 1280, 1024, true},
    // Fewer pixels, but wider: the frame copy must grow to the screen's
    // width, so its rows hold the screen's.
    {"WiderWithFewerPixelsGrowsItsWidth", 1280, 600, 1280, 768, true},
    {"TallerWithFewerPixelsGrowsItsHeight", 640, 1200, 1024, 1200, true},
};

class ResolutionChange : public Resolution, public testing::WithParamInterface<ResolutionCase> {};

TEST_P(ResolutionChange, ReInitialisesTheDongleAndReportsTheWholeScreen) {
    const ResolutionCase& c = GetParam();
    ASSERT_TRUE(x15host::switchMode(c.width, c.height));
    reports.clear();  // the host painted what the switch uncovered
    createGC();

    const std::string size = std::to_string(c.width) + ", VD: " + std::to_string(c.height);
    EXPECT_EQ(logged("ravixCloneCreateGC: width: 1024, height: 768, HD: " + size + "\n"), 1);
    EXPECT_EQ(logged("ravixCloneCreateGC: resolution changed\n"), 1);
    EXPECT_EQ(logged("ravixCloneCreateGC: now a larger display size than original frame buffer\n"), c.replaced ? 1 : 0);
    ASSERT_EQ(reinits.size(), 1u);
    EXPECT_EQ(reinits[0].width, c.frameWidth) << "the frame copy is ready before the dongle is re-initialised";
    EXPECT_EQ(reinits[0].height, c.frameHeight);
    if (!c.replaced) {
        EXPECT_EQ(reinits[0].data, originalFrame);
    }
    EXPECT_EQ(dongle->frame, desktop->frame.data);
    EXPECT_EQ(dongle->srcWidth, c.width);
    EXPECT_EQ(pauses, std::vector<unsigned>{5});
    EXPECT_EQ(reports, std::vector<Report>{changed({{0, 0, short(c.width), short(c.height)}})});

    createGC();
    EXPECT_EQ(reinits.size(), 1u) << "only the first GC after the switch";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResolutionChange, testing::ValuesIn(kResolutionCases),
                         [](const testing::TestParamInfo<ResolutionCase>& i) { return std::string(i.param.name); });

TEST_F(Resolution, AnUnchangedSizeDoesNothing) {
    createGC();
    EXPECT_TRUE(reinits.empty());
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(logged("ravixCloneCreateGC"), 0);
}

TEST_F(Resolution, AFailedGCIsNotHookedAndLooksAtNoMode) {
    screenRec()->CreateGC = [](GCPtr) -> Bool { return FALSE; };
    ASSERT_TRUE(x15host::switchMode(800, 600));
    EXPECT_EQ(x15host::createGC(screen()), nullptr);
    EXPECT_EQ(logged("ravixCloneCreateGC: create GC failed\n"), 1);
    EXPECT_TRUE(reinits.empty());
    EXPECT_EQ(screen()->CreateGC, ravixCloneCreateGC);
}

// A new GC carries the hooks' funcs over its own, and no ops of the hooks
// until it is validated for a window.
TEST_F(Resolution, ANewGCIsHooked) {
    GCHandle gc(x15host::createGC(screen()));
    const RavixCloneGCRec* rec = ravixCloneGCRecOf(gc.get());
    EXPECT_EQ(gc->funcs, &ravixCloneGCFuncs);
    EXPECT_NE(rec->savedFuncs, nullptr);
    EXPECT_NE(rec->savedFuncs, &ravixCloneGCFuncs);
    EXPECT_EQ(rec->savedOps, nullptr);
    EXPECT_NE(gc->ops, &ravixCloneGCOps);
}

// The screen grows and its mode stays: the frame copy grows and is read
// anew, the dongle keeps its mode and shows the new copy's part in it.
TEST_F(Resolution, LargerScreenWithTheSameModeGrowsTheFrameCopy) {
    ASSERT_TRUE(x15host::setScreenSize(1280, 1024));
    reports.clear();
    createGC();
    EXPECT_EQ(logged("ravixCloneCreateGC: screen size 1280 x 1024, the mode stays\n"), 1);
    EXPECT_EQ(logged("resolution changed"), 0);
    EXPECT_TRUE(reinits.empty());
    EXPECT_EQ(desktop->frame.width, 1280);
    EXPECT_EQ(desktop->frame.height, 1024);
    EXPECT_EQ(dongle->frame, desktop->frame.data);
    EXPECT_EQ(dongle->stride, 1280 * 4);
    EXPECT_EQ(reports, std::vector<Report>{changed({{0, 0, 1280, 1024}})});
    // Once followed, the next GC finds nothing to do.
    reports.clear();
    createGC();
    EXPECT_TRUE(reports.empty());
}

}  // namespace
