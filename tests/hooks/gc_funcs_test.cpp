// SPDX-License-Identifier: MIT
// The hooks' GC functions: which validations put the hooks' ops into the
// GC, that every function runs the GC's own one and leaves the hooks'
// funcs in place, and that tables the wrapped layer installs during a call
// are kept.
#include "tests/hooks/HooksFixture.h"

namespace {

using GCFuncs_ = HooksTest;

// One row per validation: target and subWindowMode set the scene, and hooked decides the saved
// ops, the installed ops and the number of reports expected.
struct ValidateCase {
    const char* name;
    // CoveredWindow loses both its clipList and its borderClip, CoveredWindowWithVisibleChild only
    // its clipList. The last one is therefore run under both subwindow modes: IncludeInferiors
    // still finds the border clip and hooks, ClipByChildren finds nothing to draw on.
    enum Target { Window, Pixmap, UnmappedWindow, CoveredWindow, CoveredWindowWithVisibleChild } target;
    unsigned subWindowMode;
    bool hooked;
};
std::ostream& operator<<(std::ostream& os, const ValidateCase& c) { return os << c.name; }

const ValidateCase kValidateCases[] = {
    {"ViewableWindow", ValidateCase::Window, ClipByChildren, true},
    {"Pixmap", ValidateCase::Pixmap, ClipByChildren, false},
    {"WindowNotViewable", ValidateCase::UnmappedWindow, ClipByChildren, false},
    {"WindowWithNothingVisible", ValidateCase::CoveredWindow, ClipByChildren, false},
    {"IncludeInferiorsSeesTheBorderClip", ValidateCase::CoveredWindowWithVisibleChild, IncludeInferiors, true},
    {"ClipByChildrenDoesNot", ValidateCase::CoveredWindowWithVisibleChild, ClipByChildren, false},
};

class ValidateRule : public HooksTest, public testing::WithParamInterface<ValidateCase> {};

TEST_P(ValidateRule, HooksTheOpsOnlyForVisibleWindows) {
    start();
    const ValidateCase& c = GetParam();
    TestWindow w(10, 10, 40, 40);
    // A region with null data means one rectangle equal to its extents, so an empty one has to
    // point at miEmptyData.
    const RegionRec empty{miEmptyBox, &miEmptyData};
    if (c.target == ValidateCase::UnmappedWindow) w.get()->viewable = 0;
    if (c.target == ValidateCase::CoveredWindow) w.get()->clipList = w.get()->borderClip = empty;
    if (c.target == ValidateCase::CoveredWindowWithVisibleChild) w.get()->clipList = empty;
    // Made for every case, not just the Pixmap one, so the destroy at the end needs no condition.
    PixmapPtr pixmap = x15host::createPixmap(screen(), 40, 40);
    DrawablePtr d = c.target == ValidateCase::Pixmap ? &pixmap->drawable : w.drawable();

    GCHandle gc(x15host::createGC(screen()));
    // Taken before validation, because validating a visible window replaces gc->ops with the
    // hooks' table and moves this pointer into savedOps.
    const SavedGCOps ownOps = gc->ops;
    gc->subWindowMode = c.subWindowMode;
    x15host::validateGC(gc.get(), d);
    EXPECT_EQ(gc->funcs, &ravixCloneGCFuncs);
    // A null savedOps is the mark of a GC whose ops are not hooked; the funcs stay hooked either
    // way, so the next validation is seen too.
    EXPECT_EQ(ravixCloneGCRecOf(gc.get())->savedOps, c.hooked ? ownOps : nullptr);
    EXPECT_EQ(gc->ops, c.hooked ? &ravixCloneGCOps : ownOps);

    // Drawing goes through whichever table validation left in place, which ties the pointer checks
    // above to behaviour: one report when hooked, none otherwise.
    xRectangle r{0, 0, 5, 5};
    gc->ops->PolyFillRect(d, gc.get(), 1, &r);
    EXPECT_EQ(reports.size(), c.hooked ? 1u : 0u);
    x15host::destroyPixmap(pixmap);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Targets, ValidateRule, testing::ValuesIn(kValidateCases),
                         [](const testing::TestParamInfo<ValidateCase>& i) { return std::string(i.param.name); });

// Validating for a pixmap after a window takes the hooks' ops out again.
TEST_F(GCFuncs_, RevalidatingForAPixmapUnhooks) {
    start();
    TestWindow w(10, 10, 40, 40);
    PixmapPtr pixmap = x15host::createPixmap(screen(), 40, 40);
    GCHandle gc = gcFor(w.drawable());
    // Asserted because the checks after the second validation would prove nothing if the ops had
    // not been hooked to begin with.
    ASSERT_EQ(gc->ops, &ravixCloneGCOps);
    x15host::validateGC(gc.get(), &pixmap->drawable);
    EXPECT_NE(gc->ops, &ravixCloneGCOps);
    EXPECT_EQ(ravixCloneGCRecOf(gc.get())->savedOps, nullptr);
    x15host::destroyPixmap(pixmap);
}

// A probe layer under the hooks: its validation picks a new ops table, one
// of its operations picks yet another, and every call is counted.
struct Probe {
    // Static, since the GC tables hold plain function pointers that can carry no object with them.
    static int validations, destroys, fills;
    // Only chosenOps gets an entry, PolyFillRect. laterOps stays all null and serves by its
    // address alone, so the test can draw just once after validating.
    static GCOps chosenOps, laterOps;
    static void validate(GCPtr gc, unsigned long, DrawablePtr) {
        ++validations;
        gc->ops = &chosenOps;
    }
    static void destroy(GCPtr) { ++destroys; }
    static void fill(DrawablePtr, GCPtr gc, int, xRectangle*) {
        ++fills;
        gc->ops = &laterOps;
    }
    // Every entry is filled, the unneeded ones with empty functions, so the hooks find something
    // to call whichever function they forward.
    static GCFuncs funcs() {
        GCFuncs f{};
        f.ValidateGC = validate;
        f.ChangeGC = [](GCPtr, unsigned long) {};
        f.CopyGC = [](GCPtr, unsigned long, GCPtr) {};
        f.DestroyGC = destroy;
        f.ChangeClip = [](GCPtr, int, pointer, int) {};
        f.DestroyClip = [](GCPtr) {};
        f.CopyClip = [](GCPtr, GCPtr) {};
        return f;
    }
};
int Probe::validations, Probe::destroys, Probe::fills;
GCOps Probe::chosenOps, Probe::laterOps;

TEST_F(GCFuncs_, TablesTheWrappedLayerInstallsAreKept) {
    start();
    TestWindow w(0, 0, 40, 40);
    GCFuncs probeFuncs = Probe::funcs();
    Probe::chosenOps.PolyFillRect = Probe::fill;
    // The counters are static and would otherwise carry over when the tests are repeated in one
    // process.
    Probe::validations = Probe::destroys = Probe::fills = 0;

    GC* gc = x15host::createGC(screen());
    const SavedGCFuncs hostFuncs = ravixCloneGCRecOf(gc)->savedFuncs;
    // savedFuncs is what the hooks forward to, so replacing it slips the probe in beneath them
    // while gc->funcs stays the hooks' own. probeFuncs is a local, so it must be taken out again
    // before the GC is freed.
    ravixCloneGCRecOf(gc)->savedFuncs = &probeFuncs;

    x15host::validateGC(gc, w.drawable());
    EXPECT_EQ(Probe::validations, 1);
    EXPECT_EQ(gc->funcs, &ravixCloneGCFuncs);
    EXPECT_EQ(gc->ops, &ravixCloneGCOps);
    // The table the probe wrote into gc->ops during validation must end up here; keeping the
    // earlier one would send the next fill past the probe.
    EXPECT_EQ(ravixCloneGCRecOf(gc)->savedOps, &Probe::chosenOps);

    xRectangle r{1, 1, 2, 2};
    // The call goes from the hooks to chosenOps and on to Probe::fill, which sets gc->ops to
    // laterOps. On return the hooks must save that new table and put their own back.
    gc->ops->PolyFillRect(w.drawable(), gc, 1, &r);
    EXPECT_EQ(Probe::fills, 1);
    EXPECT_EQ(gc->funcs, &ravixCloneGCFuncs);
    EXPECT_EQ(gc->ops, &ravixCloneGCOps);
    EXPECT_EQ(ravixCloneGCRecOf(gc)->savedOps, &Probe::laterOps);

    // The probe only counts the call and frees nothing, so the GC and its record can still be used
    // below.
    gc->funcs->DestroyGC(gc);
    EXPECT_EQ(Probe::destroys, 1);
    ravixCloneGCRecOf(gc)->savedFuncs = hostFuncs;  // the host frees what it made
    x15host::freeGC(gc);
}

// Every GC function reaches the host's and the hooks' funcs stay.
TEST_F(GCFuncs_, FunctionsPassThroughAndStayHooked) {
    start();
    TestWindow w(0, 0, 40, 40);
    GCHandle gc = gcFor(w.drawable());
    GCHandle other = gcFor(w.drawable());
    const SavedGCFuncs hostFuncs = ravixCloneGCRecOf(gc.get())->savedFuncs;

    // The clip list passes to the GC with ChangeClip, which is why it comes from Xalloc and is not
    // freed here.
    auto* clip = static_cast<xRectangle*>(Xalloc(sizeof(xRectangle)));
    *clip = xRectangle{0, 0, 3, 3};
    gc->funcs->ChangeClip(gc.get(), CT_UNSORTED, clip, 1);
    EXPECT_EQ(gc->clientClipType, unsigned(CT_REGION));
    // CopyClip takes the destination first, while CopyGC below takes the source first and the
    // destination last.
    other->funcs->CopyClip(other.get(), gc.get());
    EXPECT_EQ(other->clientClipType, unsigned(CT_REGION));
    gc->funcs->DestroyClip(gc.get());
    EXPECT_EQ(gc->clientClipType, unsigned(CT_NONE_CLIP));
    gc->funcs->ChangeGC(gc.get(), 1);
    gc->funcs->CopyGC(other.get(), 1, gc.get());

    // Both GCs are checked because the two copy functions involve a pair, and either could have
    // lost its hooks.
    for (GC* g : {gc.get(), other.get()}) {
        EXPECT_EQ(g->funcs, &ravixCloneGCFuncs);
        EXPECT_EQ(g->ops, &ravixCloneGCOps);
        EXPECT_EQ(ravixCloneGCRecOf(g)->savedFuncs, hostFuncs);
    }
}

}  // namespace
