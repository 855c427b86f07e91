// SPDX-License-Identifier: MIT
// The module as the server's loader sees it: its records, its setup, its
// extension and the extension's dispatchers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "x15host/host.h"
#include "x15host/log.h"

namespace {

class ModuleEntryTest : public ::testing::Test {
protected:
    // With RTLD_NOLOAD, dlopen returns a handle only if the module is already in the process. A
    // non-null result means the flag still carries state from an earlier load, and the
    // registration counts below would no longer hold.
    void SetUp() override {
        // The module's once-only flag lives as long as the module is loaded.
        ASSERT_EQ(dlopen(RAVIXCLONE_SO, RTLD_LAZY | RTLD_NOLOAD), nullptr) << "module loaded before the test";
        x15host::clearLog();
    }
    // The next test's SetUp insists that the module is gone, so nothing may keep a handle to it
    // past this point.
    void TearDown() override { x15host::close(); }

    // Starts a server of that many screens and loads the module into it.
    x15host::LoadResult startAndLoad(int screens) {
        x15host::Config c;
        c.numScreens = screens;
        x15host::configure(c);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this helper
        // returns a LoadResult.
        EXPECT_TRUE(x15host::start());
        return x15host::loadModule(RAVIXCLONE_SO);
    }
};

TEST_F(ModuleEntryTest, VersionRecordReadsBackExactly) {
    const x15host::LoadResult r = startAndLoad(2);
    ASSERT_TRUE(r.ok) << r.error;
    const XF86ModuleVersionInfo* v = r.data->vers;
    EXPECT_STREQ(v->modname, "ravixclone");
    EXPECT_STREQ(v->vendor, "X.Org Foundation");
    EXPECT_EQ(v->_modinfo1_, 0xEF23FDC5u);
    EXPECT_EQ(v->_modinfo2_, 0x10DC023Au);
    EXPECT_EQ(v->xf86version, 40399902u);
    EXPECT_EQ(v->majorversion, 1);
    EXPECT_EQ(v->minorversion, 2);
    EXPECT_EQ(v->patchlevel, 64);
    EXPECT_STREQ(v->abiclass, "X.Org Server Extension");
    EXPECT_EQ(v->abiversion, 0x00010001u);
    EXPECT_EQ(v->moduleclass, nullptr);
    for (CARD32 word : v->checksum) EXPECT_EQ(word, 0u);
    // Comparing with the address from dlsym shows that the record points at the module's own
    // exported function.
    EXPECT_EQ(reinterpret_cast<void*>(r.data->setup), dlsym(r.handle, "ravixcloneSetup"));
    EXPECT_EQ(r.data->teardown, nullptr);

    auto* shadow = static_cast<const char**>(dlsym(r.handle, "shadowSymbols"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_STREQ(shadow[0], "ShadowFBInit");
    EXPECT_EQ(shadow[1], nullptr);
    EXPECT_EQ(x15host::referencedSymbols(), std::vector<std::string>{"ShadowFBInit"});

    ASSERT_EQ(x15host::extensionModules().size(), 1u);
    const ExtensionModule& e = x15host::extensionModules()[0];
    EXPECT_EQ(reinterpret_cast<void*>(e.initFunc), dlsym(r.handle, "xf86RavixCloneExtensionInit"));
    EXPECT_STREQ(e.name, "RavixClone");
    EXPECT_EQ(e.disablePtr, nullptr);
    EXPECT_EQ(e.setupFunc, nullptr);
    EXPECT_EQ(e.initDependencies, nullptr);
    // Every entry point is exported under its own name.
    for (const char* name : {"ProcRavixCloneExtDispatch", "SProcRavixCloneExtDispatch", "RavixCloneExtCloseDown"})
        EXPECT_NE(dlsym(r.handle, name), nullptr) << name;
}

TEST_F(ModuleEntryTest, LoadingTwiceRegistersTheExtensionOnce) {
    const x15host::LoadResult first = startAndLoad(2);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.errmaj, 0);
    const x15host::LoadResult second = x15host::loadModule(RAVIXCLONE_SO);
    ASSERT_TRUE(second.ok) << second.error;
    // A repeated load still counts as ok; only errmaj tells it apart, 0 for the first load and 8
    // for the second.
    EXPECT_EQ(second.errmaj, 8);
    EXPECT_EQ(x15host::extensionModules().size(), 1u);
    // One symbol per load, so two loads give 2 entries, while the extension list stays at 1.
    EXPECT_EQ(x15host::referencedSymbols().size(), 2u) << "the symbol list is referenced on every load";

    x15host::initExtensions();
    EXPECT_EQ(x15host::extensionCount("RAVIXCLONE-EXTENSION"), 1);
}

TEST_F(ModuleEntryTest, TwoScreensKeepTheExtensionAndStopThere) {
    ASSERT_TRUE(startAndLoad(2).ok);
    // A copy by value, since a pointer would show any replaced handlers on both sides of the
    // comparison.
    const ScreenRec before = *x15host::screen();
    x15host::initExtensions();
    const ExtensionEntry* e = x15host::findExtension("RAVIXCLONE-EXTENSION");
    ASSERT_NE(e, nullptr);
    // The span is checked rather than the numbers themselves, as the base is assigned at
    // registration: a base of 64 would need a last of 67. Equal error values mean that no error
    // codes are reserved.
    EXPECT_EQ(e->eventLast - e->eventBase, 3);
    EXPECT_EQ(e->errorLast - e->errorBase, 0);
    EXPECT_EQ(x15host::logCount("xf86RavixCloneExtensionInit: too many screens\n"), 1);
    // Nothing of the screen was wrapped.
    EXPECT_EQ(x15host::screen()->CreateGC, before.CreateGC);
    EXPECT_EQ(x15host::screen()->CloseScreen, before.CloseScreen);
}

TEST_F(ModuleEntryTest, FailedRegistrationIsLoggedAndSetsNothingUp) {
    // One screen is used so that an unchanged CreateGC comes from the failed registration and not
    // from the stop at two screens.
    ASSERT_TRUE(startAndLoad(1).ok);
    const ScreenRec before = *x15host::screen();
    // Set after the load and before initExtensions, so loading succeeds and the registration is
    // what fails.
    x15host::faults().addExtension = true;
    x15host::initExtensions();
    EXPECT_EQ(x15host::logCount("xf86RavixCloneExtensionInit: AddExtension failed\n"), 1);
    EXPECT_EQ(x15host::findExtension("RAVIXCLONE-EXTENSION"), nullptr);
    EXPECT_EQ(x15host::screen()->CreateGC, before.CreateGC);
}

TEST_F(ModuleEntryTest, OneScreenRegistersTheExtensionWithoutComplaint) {
    ASSERT_TRUE(startAndLoad(1).ok);
    x15host::initExtensions();
    EXPECT_NE(x15host::findExtension("RAVIXCLONE-EXTENSION"), nullptr);
    EXPECT_EQ(x15host::logCount("too many screens"), 0);
    EXPECT_EQ(x15host::logCount("AddExtension failed"), 0);
}

// Each request gives one log line with the dispatcher's name and returns the
// client's noClientException: no error for a healthy client.
TEST_F(ModuleEntryTest, RequestsAreLoggedAndAnsweredWithoutError) {
    ASSERT_TRUE(startAndLoad(2).ok);
    x15host::initExtensions();
    const ExtensionEntry* e = x15host::findExtension("RAVIXCLONE-EXTENSION");
    ASSERT_NE(e, nullptr);
    struct Case {
        bool swapped;
        const char* line;
    };
    for (const Case& c : {Case{false, "ProcRavixCloneExtDispatch\n"}, Case{true, "SProcRavixCloneExtDispatch\n"}}) {
        // Cleared for each client, so that the single line expected below belongs to this request
        // alone.
        x15host::clearLog();
        ClientRec client = x15host::makeClient(c.swapped);
        EXPECT_EQ(x15host::dispatch(client, e->base, 5, {1, 2, 3, 4}), Success);
        ASSERT_EQ(x15host::logLines().size(), 1u);
        EXPECT_EQ(x15host::logLines()[0].text, c.line);
        EXPECT_EQ(x15host::logLines()[0].type, X_ERROR);

        // The value differs from Success, so getting -1 back shows that the dispatcher returns the
        // client's field and not a constant.
        client.noClientException = -1;  // a client whose connection is going away
        EXPECT_EQ(x15host::dispatch(client, e->base, 0), -1);
    }
    // Checked after the loop, so it covers both clients and both of their requests.
    EXPECT_TRUE(x15host::sentErrors().empty());
}

// The deferral comes from the module's option, here its environment
// variable: a whole number of milliseconds up to 1000, anything else
// logged and left alone.
TEST_F(ModuleEntryTest, TheDeferralOptionIsTakenOrRefused) {
    struct Case {
        const char* value;
        int32_t deferral;
        const char* line;  // the setup's line about it, or null
    } const cases[] = {
        {"5", 5, "ravixcloneSetup: updates deferred by 5 ms, sent by a thread of their own\n"},
        {"1000", 1000, "ravixcloneSetup: updates deferred by 1000 ms, sent by a thread of their own\n"},
        {"0", 0, nullptr},
        {"007", 7, "ravixcloneSetup: updates deferred by 7 ms, sent by a thread of their own\n"},
        {"1001", 0, "ravixcloneSetup: DeferUpdateTime \"1001\" ignored"},
        {"-5", 0, "ravixcloneSetup: DeferUpdateTime \"-5\" ignored"},
        {"5ms", 0, "ravixcloneSetup: DeferUpdateTime \"5ms\" ignored"},
        {" 5", 0, "ravixcloneSetup: DeferUpdateTime \" 5\" ignored"},
        {"", 0, "ravixcloneSetup: DeferUpdateTime \"\" ignored"},
        {"99999999999", 0, "ravixcloneSetup: DeferUpdateTime \"99999999999\" ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("RAVIX_DEFER_UPDATE_TIME=\"") + c.value + "\"");
        setenv("RAVIX_DEFER_UPDATE_TIME", c.value, 1);
        x15host::clearLog();
        const x15host::LoadResult r = startAndLoad(2);
        unsetenv("RAVIX_DEFER_UPDATE_TIME");
        ASSERT_TRUE(r.ok) << r.error;
        const auto* deferral = static_cast<const int32_t*>(dlsym(r.handle, "deferUpdateTime"));
        ASSERT_NE(deferral, nullptr);
        EXPECT_EQ(*deferral, c.deferral);
        EXPECT_EQ(x15host::logCount("ravixcloneSetup"), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_EQ(x15host::logCount(c.line), 1);
        }
        x15host::close();
    }
    // Without the variable the default stays, and nothing is said.
    x15host::clearLog();
    const x15host::LoadResult r = startAndLoad(2);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(*static_cast<const int32_t*>(dlsym(r.handle, "deferUpdateTime")), 0);
    EXPECT_EQ(x15host::logCount("ravixcloneSetup"), 0);
}

}  // namespace
