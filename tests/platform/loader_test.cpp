// SPDX-License-Identifier: MIT
// The loader: module data and version records, setup, extension modules
// and symbol lists.
#include "host_fixture.h"

namespace {

// Loads shared-object modules from FIXTURE_DIR through x15host::loadModule and judges the outcome
// by the returned record, the list of extension modules and the log. One test follows a module
// that loads, up to the point where initExtensions runs its init function. The other walks a table
// of modules that must be refused, each with an error naming its own cause. Both start the host
// before they load anything.
std::string fixture(const std::string& name) { return std::string(FIXTURE_DIR) + "/lib" + name + ".so"; }

class LoaderTest : public HostTest {};

TEST_F(LoaderTest, LoadsAModuleAndRunsItsExtensionInit) {
    start();
    const x15host::LoadResult r = x15host::loadModule(fixture("fixture_good"));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_NE(r.data, nullptr);
    EXPECT_STREQ(r.data->vers->modname, "fixture_good");
    EXPECT_EQ(r.errmaj, 0);
    ASSERT_EQ(x15host::extensionModules().size(), 1u);
    EXPECT_STREQ(x15host::extensionModules()[0].name, "Fixture");
    EXPECT_EQ(x15host::referencedSymbols(), (std::vector<std::string>{"FixtureSymbol", "FixtureOther"}));

    EXPECT_EQ(x15host::logCount("fixture fixture_good init"), 0) << "init waits for extension initialisation";
    x15host::initExtensions();
    EXPECT_EQ(x15host::logCount("fixture fixture_good init"), 1);
}

TEST_F(LoaderTest, RefusesModulesTheServerCannotTake) {
    struct Case {
        const char* module;
        const char* why;
    };
    const Case cases[] = {
        {"fixture_badname", "module name"},
        {"fixture_badinfo1", "module info words"},
        {"fixture_badinfo2", "module info words"},
        {"fixture_badclass", "ABI class"},
        {"fixture_badabi", "ABI major"},
        {"fixture_noversion", "no version record"},
        {"fixture_nodata", "no fixture_nodataModuleData"},
        {"fixture_setupfails", "setup failed, error 7"},
        {"fixture_missing", "fixture_missing"},
    };
    start();
    for (const Case& c : cases) {
        x15host::clearLog();
        const x15host::LoadResult r = x15host::loadModule(fixture(c.module));
        EXPECT_FALSE(r.ok) << c.module;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.module << ": " << r.error;
        EXPECT_EQ(r.handle, nullptr);
        EXPECT_EQ(x15host::logCount("refused"), 1) << c.module;
    }
    EXPECT_TRUE(x15host::extensionModules().empty());
}

}  // namespace
