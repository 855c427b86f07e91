// SPDX-License-Identifier: MIT
// Install and uninstall procedures: the exact steps per distribution (recorded, package and
// system tools never run), and what the file steps leave in a sandboxed root.
#include "sandbox.h"
#include "tests/support/dualwiz_internal.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

using Events = std::vector<std::string>;

// Fills in a distribution's folder for "D" in a list of steps.
Events For(const std::string& folder, Events steps) {
    for (std::string& s : steps)
        for (size_t at; (at = s.find("/D/")) != std::string::npos;) s.replace(at, 3, "/" + folder + "/");
    return steps;
}

Events Join(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Recorded commands are compared as text before any shell sees them, so $(uname -r) stays
// unexpanded here.
const std::string kGraft =
    "/lib/modules/$(uname -r)/kernel/drivers/usb/misc/sisusbvga/sisusbvga.ko /lib/modules/ravixvga.ko";

// Used for u0810, u0904 and u0910, where the kernel module is made from the package's KernelDrv
// folder instead of being copied ready-made. The folder is removed once the drivers are in place.
const Events kBuiltKernelModule = {
    "phase 0",
    "chdir /tmp/nuvon/KernelDrv",
    "make install",
    "cp /tmp/nuvon/D/ravix_drv.so /usr/lib/xorg/modules/drivers",
    "cp /tmp/nuvon/D/libravixclone.so /usr/lib/xorg/modules",
    "rm -r /tmp/nuvon/KernelDrv",
};

// Ends before phase 4, because u0904 still has its library to replace at that point and completion
// must be reported last. The phases go from 1 to 3, matching the numbers the Progress timer knows
// for code 3.
const Events kUbuntuFiles = {
    "cp /tmp/nuvon/libgnome-desktop-2.so.2 /usr/lib",
    "copy /tmp/nuvon/D/extended /etc/X11/extended",
    "copy /tmp/nuvon/D/mirror /etc/X11/mirror",
    "cp /tmp/nuvon/dualwiz /usr/local/bin",
    "cp /tmp/nuvon/nuvon-display-properties /usr/local/bin",
    "cp /tmp/nuvon/edid /etc",
    "cp /tmp/nuvon/D/dopixport /usr/local/bin",
    "cp /tmp/nuvon/PIXPORT.desktop /usr/share/applications",
    "cp /tmp/nuvon/lumo.desktop /usr/share/applications",
    "phase 1",
    "copy /etc/X11/xorg.conf /etc/X11/xorg.conf.orig",
    "phase 3",
    "desktop-file-install /usr/share/applications/PIXPORT.desktop",
    "desktop-file-install /usr/share/applications/lumo.desktop",
    "chmod 1777 /tmp",
};

// The move has to come before the copy, which would otherwise overwrite the system's own library.
const Events kLibgio = {
    "mv /usr/lib/libgio-2.0.so.0.2000.1 /usr/lib/libgio-2.0.so.0.2000.1.orig",
    "cp /tmp/nuvon/u0904/libgio-2.0.so.0.2000.1 /usr/lib",
};

// Stops where the layouts would be copied: fc10 brings its own and puts those steps in between,
// while fc9 has none and generates them when a layout button is pressed.
const Events kFedora = {
    "phase 0",
    "cp /tmp/nuvon/D/ravixvga.ko /lib/modules",
    "cp /tmp/nuvon/D/ravix_drv.so /usr/lib/xorg/modules/drivers",
    "cp /tmp/nuvon/D/libravixclone.so /usr/lib/xorg/modules",
    "/tmp/nuvon/modgraft " + kGraft,
    "cp /tmp/nuvon/libgnome-desktop-2.so.2 /usr/lib",
};

// The chdir must precede ln, which creates pixport in the current directory. The phases are 2, 4
// and 5 here, one higher than the Ubuntu steps report for the same work.
const Events kFedoraRest = {
    "cp /tmp/nuvon/dualwiz /usr/bin",
    "cp /tmp/nuvon/nuvon-display-properties /usr/local/bin",
    "cp /tmp/nuvon/D/dopixport /usr/local/bin",
    "cp /tmp/nuvon/pam_pixport /etc/pam.d/pixport",
    "cp /tmp/nuvon/security_pixport /etc/security/console.apps/pixport",
    "chdir /usr/bin",
    "ln -s consolehelper pixport",
    "cp /tmp/nuvon/PIXPORT.desktop /usr/share/applications",
    "cp /tmp/nuvon/lumo.desktop /usr/share/applications",
    "phase 2",
    "copy /etc/X11/xorg.conf /etc/X11/xorg.conf.orig",
    "phase 4",
    "desktop-file-install /usr/share/applications/PIXPORT.desktop",
    "desktop-file-install /usr/share/applications/lumo.desktop",
    "chmod 1777 /tmp",
    "phase 5",
};

struct SequenceCase {
    const char* name;
    int dist;
    int func;
    Events steps;
};

const SequenceCase kInstalls[] = {
    {"u0804", 1, 1,
     Join({For("u0804", {"phase 0", "cp /tmp/nuvon/D/ravixvga.ko /lib/modules",
                         "cp /tmp/nuvon/D/ravix_drv.so /usr/lib/xorg/modules/drivers",
                         "cp /tmp/nuvon/D/libravixclone.so /usr/lib/xorg/modules",
                         "cp /tmp/nuvon/modgraft /usr/local/bin", "modgraft " + kGraft, "rm /usr/local/bin/modgraft"}),
           For("u0804", kUbuntuFiles),
           {"phase 4"}})},
    {"u0810", 2, 1, Join({For("u0810", kBuiltKernelModule), For("u0810", kUbuntuFiles), {"phase 4"}})},
    {"u0904", 3, 1, Join({For("u0904", kBuiltKernelModule), For("u0904", kUbuntuFiles), kLibgio, {"phase 4"}})},
    {"u0910", 7, 1, Join({For("u0910", kBuiltKernelModule), For("u0910", kUbuntuFiles), {"phase 4"}})},
    {"d502",
     6,
     1,
     {"phase 0", "cp /tmp/nuvon/d502/ravixvga.ko /lib/modules",
      "cp /tmp/nuvon/d502/ravix_drv.so /usr/lib/xorg/modules/drivers",
      "cp /tmp/nuvon/d502/libravixclone.so /usr/lib/xorg/modules", "copy /tmp/nuvon/u0810/extended /etc/X11/extended",
      "copy /tmp/nuvon/u0810/mirror /etc/X11/mirror", "cp /tmp/nuvon/dualwiz /usr/local/bin", "cp /tmp/nuvon/edid /etc",
      "cp /tmp/nuvon/d502/dopixport /usr/local/bin", "cp /tmp/nuvon/d502/PIXPORT.desktop /usr/share/applications",
      "phase 1", "copy /etc/X11/xorg.conf /etc/X11/xorg.conf.orig", "phase 3",
      "desktop-file-install /usr/share/applications/PIXPORT.desktop", "chmod 1777 /tmp", "phase 4"}},
    {"fc9", 4, 1, Join({For("fc9", kFedora), For("fc9", kFedoraRest)})},
    {"fc10", 5, 1,
     Join({For("fc10", kFedora),
           {"copy /tmp/nuvon/fc10/extended /etc/X11/extended", "copy /tmp/nuvon/fc10/mirror /etc/X11/mirror"},
           For("fc10", kFedoraRest)})},
    {"seats_u0904", 3, 2,
     Join({For("u0904", kBuiltKernelModule),
           {"cp /tmp/nuvon/seatMux /bin", "copy /etc/init.d/gdm /etc/init.d/gdm.orig", "write /etc/init.d/gdm",
            "chmod +x /etc/init.d/gdm", "phase 4"}})},
    {"none", 0, 1, {}},
};

const Events kRemoveDrivers = {"phase 1", "rm /lib/modules/ravixvga.ko",
                               "rm /usr/lib/xorg/modules/drivers/ravix_drv.so",
                               "rm /usr/lib/xorg/modules/libravixclone.so"};
const Events kRemoveGnome = {"rm /usr/lib/libgnome-desktop-2.so.2"};
const Events kFedoraRemoves = {
    "rm /etc/X11/extended",
    "rm /etc/X11/mirror",
    "rm /usr/bin/dualwiz",
    "rm /usr/local/bin/nuvon-display-properties",
    "rm /usr/local/bin/dopixport",
    "rm /usr/share/applications/PIXPORT.desktop",
    "rm /usr/share/applications/lumo.desktop",
    "rm /etc/pam.d/pixport",
    "rm /etc/security/console.apps/pixport",
    "rm /usr/bin/pixport",
    "rm /etc/X11/xorg.conf",
    "rpm -e $(rpm -qa|grep nuvon)",
};
const Events kUbuntuRemoves = {
    "rm /etc/X11/extended",
    "rm /etc/X11/mirror",
    "rm /usr/local/bin/dualwiz",
    "rm /usr/local/bin/nuvon-display-properties",
    "rm /usr/local/bin/dopixport",
    "rm /usr/share/applications/PIXPORT.desktop",
    "rm /usr/share/applications/lumo.desktop",
    "rm /etc/edid",
    "rm /etc/X11/xorg.conf",
};
// Runs for code 0 as well. Phase 2 must be the last step, since the utilities window ends the
// program when it sees it.
const Events kEnd = {"rm /home/.zorvek*", "phase 2"};

const SequenceCase kUninstalls[] = {
    {"none", 0, 1, {"phase 1", "rm /home/.zorvek*", "phase 2"}},
    {"u0804", 1, 1, Join({kRemoveDrivers, kUbuntuRemoves, {"dpkg -r nuvon"}, kEnd})},
    {"u0810", 2, 1, Join({kRemoveDrivers, kRemoveGnome, kUbuntuRemoves, {"dpkg -r nuvon"}, kEnd})},
    {"u0904", 3, 1,
     Join({kRemoveDrivers,
           kRemoveGnome,
           kUbuntuRemoves,
           {"mv /usr/lib/libgio-2.0.so.0.2000.1.orig /usr/lib/libgio-2.0.so.0.2000.1", "dpkg -r nuvon"},
           kEnd})},
    {"u0910", 7, 1, Join({kRemoveDrivers, kRemoveGnome, kUbuntuRemoves, {"dpkg -r nuvon"}, kEnd})},
    {"d502", 6, 1,
     Join({kRemoveDrivers,
           {"rm /etc/X11/extended", "rm /etc/X11/mirror", "rm /usr/local/bin/dualwiz", "rm /usr/local/bin/dopixport",
            "rm /usr/share/applications/PIXPORT.desktop", "rm /etc/edid", "rm /etc/X11/xorg.conf", "dpkg -r nuvon"},
           kEnd})},
    {"fc9", 4, 1, Join({kRemoveDrivers, kFedoraRemoves, kEnd})},
    {"fc10", 5, 1, Join({kRemoveDrivers, kRemoveGnome, kFedoraRemoves, kEnd})},
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Two fixture types with the same content, because a parameterised suite is tied to its class and
// each one needs its own table.
class InstallSteps : public InProcess, public ::testing::WithParamInterface<SequenceCase> {};
class UninstallSteps : public InProcess, public ::testing::WithParamInterface<SequenceCase> {};

// A fresh system: the package unpacked, an X configuration, a display-manager script, no
// saved copies yet.
void FreshSystem(const Sandbox& box) {
    box.Package();
    box.Write("/etc/X11/xorg.conf", "Section \"Device\"\nEndSection\n");
    box.Write("/etc/init.d/gdm", "#!/bin/sh\nset -e\n");
}

TEST_P(InstallSteps, RunInOrder) {
    FreshSystem(box);
    gDist = GetParam().dist;
    gFunc = GetParam().func;
    DoInstall(nullptr);
    EXPECT_EQ(Recorded(), GetParam().steps);
}

TEST_P(UninstallSteps, RunInOrder) {
    FreshSystem(box);
    gDist = GetParam().dist;
    DoUninstall(nullptr);
    EXPECT_EQ(Recorded(), GetParam().steps);
    EXPECT_EQ(gPhase, 2);
}

// A generic lambda, so both suites can share it. Names need to be unique only within one suite,
// which is why u0804 may appear in both tables.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Distributions, InstallSteps, ::testing::ValuesIn(kInstalls), CaseName);
INSTANTIATE_TEST_SUITE_P(Distributions, UninstallSteps, ::testing::ValuesIn(kUninstalls), CaseName);

// ---- file effects ----

using FileEffects = InProcess;

TEST_F(FileEffects, SecondInstallationKeepsTheSavedConfiguration) {
    for (int dist : {3, 5}) {
        SCOPED_TRACE(dist);
        Sandbox fresh;
        ASSERT_TRUE(dualwiz::UseSeams(fresh.root().c_str(), nullptr, "no"));
        FreshSystem(fresh);
        fresh.Write("/etc/X11/xorg.conf", "the machine's own configuration\n");
        gDist = dist;
        DoInstall(nullptr);
        EXPECT_EQ(fresh.Read("/usr/lib/xorg/modules/libravixclone.so"),
                  std::string(dist == 3 ? "u0904" : "fc10") + "/libravixclone.so");
        fresh.Write("/etc/X11/xorg.conf", "a layout switched to later\n");
        fresh.Package();
        fresh.ClearRecord();
        DoInstall(nullptr);
        EXPECT_EQ(fresh.Read("/etc/X11/xorg.conf.orig"), "the machine's own configuration\n");
        const Events steps = fresh.Record();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "copy /etc/X11/xorg.conf /etc/X11/xorg.conf.orig"), 0);
    }
}

TEST_F(FileEffects, FedoraLinksTheToolToConsolehelper) {
    FreshSystem(box);
    gDist = 4;
    DoInstall(nullptr);
    EXPECT_EQ(std::filesystem::read_symlink(box.Real("/usr/bin/pixport")), "consolehelper");
    EXPECT_EQ(box.Read("/etc/security/console.apps/pixport"), "security_pixport");
    EXPECT_EQ(std::filesystem::status(box.Real("/tmp")).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
}

TEST_F(FileEffects, UninstallationRestoresTheSavedConfiguration) {
    const struct {
        int dist;
        bool saved;
    } cases[] = {{6, true}, {2, false}, {5, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.dist << (c.saved ? " with" : " without") << " a saved copy");
        Sandbox fresh;
        ASSERT_TRUE(dualwiz::UseSeams(fresh.root().c_str(), nullptr, "no"));
        fresh.Write("/etc/X11/xorg.conf", "mirror layout\n");
        if (c.saved) fresh.Write("/etc/X11/xorg.conf.orig", "before the installation\n");
        fresh.Write("/etc/X11/extended", "x");
        gDist = c.dist;
        DoUninstall(nullptr);
        EXPECT_EQ(fresh.Read("/etc/X11/xorg.conf"),
                  c.saved ? std::optional<std::string>("before the installation\n") : std::nullopt);
        EXPECT_FALSE(fresh.Exists("/etc/X11/xorg.conf.orig"));
        EXPECT_FALSE(fresh.Exists("/etc/X11/extended"));
    }
}

TEST_F(FileEffects, LibgioIsSavedOnce) {
    FreshSystem(box);
    box.Write("/usr/lib/libgio-2.0.so.0.2000.1", "the system's library");
    gDist = 3;
    DoInstall(nullptr);
    EXPECT_EQ(box.Read("/usr/lib/libgio-2.0.so.0.2000.1.orig"), "the system's library");
    EXPECT_EQ(box.Read("/usr/lib/libgio-2.0.so.0.2000.1"), "u0904/libgio-2.0.so.0.2000.1");
    box.Package();
    box.Write("/tmp/nuvon/u0904/libgio-2.0.so.0.2000.1", "a newer replacement");
    DoInstall(nullptr);
    EXPECT_EQ(box.Read("/usr/lib/libgio-2.0.so.0.2000.1.orig"), "the system's library");
    EXPECT_EQ(box.Read("/usr/lib/libgio-2.0.so.0.2000.1"), "a newer replacement");
}

// The display manager's script gets the two lines before its "set -e", always starting from
// the script as the system had it, and whole lines of any length.
TEST_F(FileEffects, SeatInitScriptRewrite) {
    const std::string longLine = "[ -x /usr/sbin/gdm ] || exit 0 # " + std::string(130, 'x') + " then set -e\n";
    const std::string straddling = std::string(124, '#') + " set -e\n";  // "set -e" across 127 characters
    const struct {
        const char* name;
        std::string script;
        std::string rewritten;
    } cases[] = {
        {"set -e", "#!/bin/sh\nset -e\nexec gdm\n",
         "#!/bin/sh\n/sbin/insmod /lib/modules/ravixvga.ko\n/bin/seatMux\nset -e\nexec gdm\n"},
        {"no set -e", "#!/bin/sh\nexec gdm\n", "#!/bin/sh\nexec gdm\n"},
        {"long line", "#!/bin/sh\n" + longLine,
         "#!/bin/sh\n/sbin/insmod /lib/modules/ravixvga.ko\n/bin/seatMux\n" + longLine},
        {"straddling", straddling + "exec gdm",
         "/sbin/insmod /lib/modules/ravixvga.ko\n/bin/seatMux\n" + straddling + "exec gdm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dualwiz::SeatInitScript(c.script), c.rewritten);
        Sandbox fresh;
        ASSERT_TRUE(dualwiz::UseSeams(fresh.root().c_str(), nullptr, "no"));
        fresh.Package();
        fresh.Write("/etc/init.d/gdm", c.script);
        gDist = 3;
        gFunc = 2;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            DoInstall(nullptr);
            EXPECT_EQ(fresh.Read("/etc/init.d/gdm"), c.rewritten);
            EXPECT_EQ(fresh.Read("/etc/init.d/gdm.orig"), c.script);
            EXPECT_NE(std::filesystem::status(fresh.Real("/etc/init.d/gdm")).permissions() &
                          std::filesystem::perms::owner_exec,
                      std::filesystem::perms::none);
            EXPECT_EQ(gPhase, 4);
            EXPECT_EQ(fresh.Read("/bin/seatMux"), "seatMux");
        }
    }
}

TEST_F(FileEffects, MissingInitScriptWritesNothing) {
    box.Package();
    gDist = 3;
    gFunc = 2;
    DoInstall(nullptr);
    EXPECT_FALSE(box.Exists("/etc/init.d/gdm"));
    EXPECT_FALSE(box.Exists("/etc/init.d/gdm.orig"));
    EXPECT_EQ(gPhase, -1);
    const Events steps = Recorded();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "chmod +x /etc/init.d/gdm"), 0);
}

}  // namespace
