// SPDX-License-Identifier: MIT
// The command line: distribution matching, and every kind of call run through the real
// program, with the stand-in user answering its dialogs and closing its windows.
#include "sandbox.h"
#include "tests/support/dualwiz_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using Events = std::vector<std::string>;

TEST(DistributionMatching, UtilityArgumentFollowsItsOrder) {
    const struct {
        const char* arg;
        int dist;
    } cases[] = {
        {"fc9", 4},       {"fc10", 5},     {"u0804", 1},        {"u0810", 2},      {"d502", 6},
        {"u0904", 3},     {"u0910", 7},    {"/usr/x/u0910", 7}, {"ubuntu", 0},     {"", 0},
        {"fc9-u0804", 4}, {"fc10-fc9", 4}, {"u0810-fc10", 5},   {"u0904+d502", 6}, {"u0910 u0904", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(dualwiz::DistFromUtility(c.arg), c.dist) << c.arg;
}

TEST(DistributionMatching, FedoraByNameThenDebianGroupByVersion) {
    const struct {
        const char* name;
        const char* version;
        int dist;
    } cases[] = {
        {"Ubuntu", "8.04", 1},
        {"Ubuntu", "8.10", 2},
        {"Ubuntu", "9.04", 3},
        {"Ubuntu", "9.10", 7},
        {"Debian", "5.0.2", 6},
        {"2.6.25-14.fc9.i686", "9", 4},
        {"2.6.27.5-117.fc10.i686", "10", 5},
        {"fc9", "9.04", 4},           // the name is looked at first
        {"Fedora", "fc10", 0},        // a Fedora code in the version does not count
        {"Ubuntu", "8.04/9.04", 1},   // 8.04 comes before 9.04
        {"Ubuntu", "9.04/5.0.2", 6},  // 5.0.2 comes before 9.04
        {"Mint", "7", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dualwiz::DistFromRelease(c.name, c.version), c.dist) << c.name << " " << c.version;
}

// Expected record entry, compared character by character. In the tables below it appears only in
// runs for distribution 3, between the answer to the start dialog and what follows; the Debian and
// Fedora 10 installations go on without it.
constexpr const char kKill[] = "kill -9 $(ps -aux|grep python|grep gdebi-gtk|awk '{print $2}')";
constexpr const char kRebootQuestion[] =
    "dialog info BRX-SeatMux will take effect after rebooting. Please set up well all seats "
    "(pixport/mouse/kb.) Would you like to reboot now?";

// The --seats runs need this script: with it they reach the reboot question, without it they end
// with status 1 and an error dialog.
void WithGdm(const Sandbox& box) { box.Write("/etc/init.d/gdm", "#!/bin/sh\nset -e\nexec gdm\n"); }

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    const char* answer;  // to the reboot question
    int status;
    Events main;    // what the GTK thread did, in order
    bool installs;  // whether a worker ran
    const char* out;
    void (*prepare)(const Sandbox&);
};

const CommandLineCase kCommandLine[] = {
    {"no_arguments", {}, "no", 0, {"window Zorvek Q-duo Utilities", "close"}, false, "", nullptr},
    {"four_arguments", {"a", "b", "c", "d"}, "no", 0, {"window Zorvek Q-duo Utilities", "close"}, false, "", nullptr},
    {"one_argument", {"--uti"}, "no", 0, {}, false, "", nullptr},
    {"kernel_mismatch",
     {"--msg", "kernel_mismatch"},
     "no",
     0,
     {"dialog error warning: no matching kernel", "answer ok"},
     false,
     "",
     nullptr},
    {"msg_gdp",
     {"--msg", "gdp"},
     "no",
     0,
     {"dialog info Start Nuvon Post Installation", "answer ok"},
     false,
     "",
     nullptr},
    {"msg_other_word", {"--msg", "other"}, "no", 0, {}, false, "", nullptr},
    {"other_two_argument_call", {"--ins", "Ubuntu"}, "no", 0, {}, false, "", nullptr},
    {"uti_fc10",
     {"--uti", "fc10"},
     "no",
     0,
     {"distribution 5", "window Zorvek Q-duo Utilities", "close"},
     false,
     "",
     nullptr},
    {"uti_unknown",
     {"--uti", "suse"},
     "no",
     0,
     {"distribution 0", "window Zorvek Q-duo Utilities", "close"},
     false,
     "",
     nullptr},
    {"ins_ubuntu_904",
     {"--ins", "Ubuntu", "9.04"},
     "no",
     0,
     {"distribution 3", "daemon", "dialog info Start Nuvon Post Installation", "answer ok", kKill,
      "window Nuvon Post Installer", "close"},
     true,
     "Ubuntu\n9.04\n",
     nullptr},
    {"ins_debian_502_stays_attached",
     {"--ins", "Debian", "5.0.2"},
     "no",
     0,
     {"distribution 6", "dialog info Start Nuvon Post Installation", "answer ok", "window Nuvon Post Installer",
      "close"},
     true,
     "Debian\n5.0.2\n",
     nullptr},
    {"ins_fedora_10",
     {"--ins", "2.6.27.5-117.fc10.i686", "10"},
     "no",
     0,
     {"distribution 5", "daemon", "dialog info Start Nuvon Post Installation", "answer ok",
      "window Nuvon Post Installer", "close"},
     true,
     "2.6.27.5-117.fc10.i686\n10\n",
     nullptr},
    {"ins_unknown",
     {"--ins", "Mint", "7"},
     "no",
     0,
     {"distribution 0", "dialog error no matching distribution", "answer ok"},
     false,
     "Mint\n7\n",
     nullptr},
    {"seats_on_fedora",
     {"--seats", "2.6.25-14.fc9.i686", "9"},
     "no",
     0,
     {"distribution 4", "dialog error no matching distribution", "answer ok"},
     false,
     "",
     nullptr},
    {"seats_answer_no",
     {"--seats", "Ubuntu", "9.04"},
     "no",
     0,
     {"distribution 3", "daemon", "dialog info Start Nuvon-SeatMux Post Installation", "answer ok", kKill,
      "window Nuvon-SeatMux Post Installer", kRebootQuestion, "answer no"},
     true,
     "",
     WithGdm},
    {"seats_answer_yes",
     {"--seats", "Ubuntu", "9.04"},
     "yes",
     0,
     {"distribution 3", "daemon", "dialog info Start Nuvon-SeatMux Post Installation", "answer ok", kKill,
      "window Nuvon-SeatMux Post Installer", kRebootQuestion, "answer yes", "reboot"},
     true,
     "",
     WithGdm},
    {"seats_without_init_script",
     {"--seats", "Ubuntu", "9.04"},
     "no",
     1,
     {"distribution 3", "daemon", "dialog info Start Nuvon-SeatMux Post Installation", "answer ok", kKill,
      "window Nuvon-SeatMux Post Installer",
      "dialog error The display manager's init script /etc/init.d/gdm is missing: multi-seat operation was not set up.",
      "answer ok"},
     true,
     "",
     nullptr},
    {"other_three_argument_call", {"--uti", "u0904", "x"}, "no", 0, {}, false, "", nullptr},
};

// GoogleTest finds this through the parameter's type and prints the name in failure messages
// instead of the raw bytes of the struct; it must stay in the same namespace as the type.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, DoesWhatItsArgumentsSay) {
    if (!gHaveDisplay) GTEST_SKIP() << "no X display";
    const CommandLineCase& c = GetParam();
    Sandbox box;
    box.Package();
    box.Write("/etc/X11/xorg.conf", "Section \"ServerLayout\"\nEndSection\n");
    if (c.prepare) c.prepare(box);
    const Outcome outcome = RunDualwiz(box, c.args, c.answer, ShotsDir(c.name));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(box.Record("main"), c.main);
    EXPECT_EQ(!box.Record("worker").empty(), c.installs);
    EXPECT_EQ(outcome.out, c.out);
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, CommandLine, ::testing::ValuesIn(kCommandLine),
                         [](const auto& info) { return std::string(info.param.name); });

// A source tree that someone other than root could have filled is refused before anything
// is copied from it.
struct UntrustedCase {
    const char* name;
    void (*spoil)(const Sandbox&);
    const char* reason;
};

const UntrustedCase kUntrusted[] = {
    {"world_writable_folder", [](const Sandbox& b) { chmod(b.Real("/tmp/nuvon/u0904").c_str(), 0777); },
     "/tmp/nuvon/u0904 can be written by other users"},
    {"group_writable_file", [](const Sandbox& b) { chmod(b.Real("/tmp/nuvon/edid").c_str(), 0664); },
     "/tmp/nuvon/edid can be written by other users"},
    {"symbolic_link",
     [](const Sandbox& b) {
         std::filesystem::remove(b.Real("/tmp/nuvon/dualwiz"));
         std::filesystem::create_symlink("/tmp/elsewhere", b.Real("/tmp/nuvon/dualwiz"));
     },
     "/tmp/nuvon/dualwiz is a symbolic link"},
    {"foreign_owner",
     [](const Sandbox& b) {
         if (chown(b.Real("/tmp/nuvon/u0904/libravixclone.so").c_str(), 65534, 65534) != 0) {}
     },
     "/tmp/nuvon/u0904/libravixclone.so does not belong to root"},
    {"missing_tree", [](const Sandbox& b) { std::filesystem::remove_all(b.Real("/tmp/nuvon")); },
     "/tmp/nuvon is missing"},
};

void PrintTo(const UntrustedCase& c, std::ostream* os) { *os << c.name; }

class UntrustedSource : public ::testing::TestWithParam<UntrustedCase> {};

TEST_P(UntrustedSource, NothingIsInstalled) {
    if (!gHaveDisplay) GTEST_SKIP() << "no X display";
    const UntrustedCase& c = GetParam();
    if (std::string(c.name) == "foreign_owner" && geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a file to another user";
    Sandbox box;
    box.Package();
    c.spoil(box);
    const Outcome outcome =
        RunDualwiz(box, {"--ins", "Ubuntu", "9.04"}, "no", ShotsDir(std::string("refused_") + c.name));
    EXPECT_EQ(outcome.status, 1);
    const Events expected = {
        "distribution 3", "daemon", "dialog info Start Nuvon Post Installation",
        "answer ok",      kKill,    std::string("dialog error Nothing was installed: ") + c.reason + ".",
        "answer ok"};
    EXPECT_EQ(box.Record("main"), expected);
    EXPECT_TRUE(box.Record("worker").empty());
}

INSTANTIATE_TEST_SUITE_P(Trees, UntrustedSource, ::testing::ValuesIn(kUntrusted),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
