// SPDX-License-Identifier: MIT
// Extended and mirror layouts: the text edits of the saved X configuration, and what the
// Extended and Mirror buttons run and write per distribution.
#include "sandbox.h"
#include "tests/support/dualwiz_internal.h"

namespace {

using Events = std::vector<std::string>;

// Ends each expected extended layout, even when the configuration is empty or has no ServerLayout.
const std::string kFragment =
    "\n#BRX-USB-Screen\n"
    "Section \"Device\"\n\tIdentifier \"zorvek-plus\"\n\tDriver \"ravix\"\nEndSection\n\n"
    "Section \"Screen\"\n\tIdentifier \"BRX-USB-Screen\"\n\tDevice \"zorvek-plus\"\n\tDefaultDepth 24\nEndSection\n\n";

// The line that ties the new screen to an existing one; it is expected directly after the Screen
// line that names it.
std::string LeftOf(const std::string& screen) { return "\tScreen\t\"BRX-USB-Screen\" leftof \"" + screen + "\"\n"; }

// Leaves the section open, so a case can add Screen lines before kInputs or its own EndSection
// closes it.
const std::string kLayoutHead = "Section \"ServerLayout\"\n\tIdentifier \"Default Layout\"\n";
const std::string kInputs = "\tInputDevice \"Keyboard0\" \"CoreKeyboard\"\nEndSection\n";
const std::string kScreenSection = "Section \"Screen\"\n\tIdentifier \"Screen0\"\n\tDevice \"Card0\"\nEndSection\n";
const std::string kLongName = "Screen-of-the-second-graphics-card-on-the-left";  // 46 characters
// Long enough to push whatever follows it on a line past the 511th character.
const std::string kPadding(600, ' ');

struct EditCase {
    const char* name;
    std::string conf;
    std::string edited;
};

const EditCase kExtended[] = {
    {"screen line with numbers", kLayoutHead + "\tScreen 0 \"Screen0\" 0 0\n" + kInputs + kScreenSection,
     kLayoutHead + "\tScreen 0 \"Screen0\" 0 0\n" + LeftOf("Screen0") + kInputs + kScreenSection + kFragment},
    {"screen line without a quote", kLayoutHead + "\tScreen 0\n" + kInputs,
     kLayoutHead + "\tScreen 0\n" + kInputs + kFragment},
    {"no screen line", kLayoutHead + kInputs + kScreenSection, kLayoutHead + kInputs + kScreenSection + kFragment},
    {"no ServerLayout", kScreenSection, kScreenSection + kFragment},
    {"only the first screen line of a section",
     kLayoutHead + "\tScreen \"A\"\n\tScreen \"B\" RightOf \"A\"\nEndSection\n",
     kLayoutHead + "\tScreen \"A\"\n" + LeftOf("A") + "\tScreen \"B\" RightOf \"A\"\nEndSection\n" + kFragment},
    {"two ServerLayouts",
     kLayoutHead + "\tScreen \"One\"\nEndSection\n" + kScreenSection + kLayoutHead +
         "\tScreen  \"\"Two\"\"\nEndSection\n",
     kLayoutHead + "\tScreen \"One\"\n" + LeftOf("One") + "EndSection\n" + kScreenSection + kLayoutHead +
         "\tScreen  \"\"Two\"\"\n" + LeftOf("Two") + "EndSection\n" + kFragment},
    {"keyword beyond 511 characters", "Section" + kPadding + "\"ServerLayout\"\n\tScreen \"S0\"\nEndSection\n",
     "Section" + kPadding + "\"ServerLayout\"\n\tScreen \"S0\"\n" + LeftOf("S0") + "EndSection\n" + kFragment},
    {"screen line longer than 511 characters",
     kLayoutHead + "\tScreen 0 \"Screen0\"" + kPadding + "# far right\n" + kInputs,
     kLayoutHead + "\tScreen 0 \"Screen0\"" + kPadding + "# far right\n" + LeftOf("Screen0") + kInputs + kFragment},
    {"identifier longer than 31 characters", kLayoutHead + "\tScreen 1 \"" + kLongName + "\" 0 0\n" + kInputs,
     kLayoutHead + "\tScreen 1 \"" + kLongName + "\" 0 0\n" + LeftOf(kLongName) + kInputs + kFragment},
    {"empty configuration", "", kFragment},
};

const std::string kLoad = "\tLoad \"ravixclone\"\n";
// Used when the configuration has no Module section: a complete one is appended, set off by blank
// lines.
const std::string kModuleAtEnd = "\nSection \"Module\"\n" + kLoad + "EndSection\n\n";

// The Load line goes directly below an existing Module header, ahead of the section's other
// entries. In the last case EndSection has no newline, and none may be added.
const EditCase kMirror[] = {
    {"Module section present", "Section \"Files\"\nEndSection\nSection \"Module\"\n\tLoad \"glx\"\nEndSection\n",
     "Section \"Files\"\nEndSection\nSection \"Module\"\n" + kLoad + "\tLoad \"glx\"\nEndSection\n"},
    {"Module section absent", kScreenSection, kScreenSection + kModuleAtEnd},
    {"keyword beyond 511 characters", "Section" + kPadding + "\"Module\"\nEndSection\n",
     "Section" + kPadding + "\"Module\"\n" + kLoad + "EndSection\n"},
    {"last line without newline", "Section \"Module\"\nEndSection", "Section \"Module\"\n" + kLoad + "EndSection"},
};

TEST(LayoutEdits, Extended) {
    for (const EditCase& c : kExtended) EXPECT_EQ(dualwiz::ExtendedConfiguration(c.conf), c.edited) << c.name;
}

TEST(LayoutEdits, Mirror) {
    for (const EditCase& c : kMirror) EXPECT_EQ(dualwiz::MirrorConfiguration(c.conf), c.edited) << c.name;
}

// ---- the buttons ----

const std::string kSaved = kLayoutHead + "\tScreen 0 \"Screen0\" 0 0\n" + kInputs + "Section \"Module\"\nEndSection\n";
// Unlike any layout text, so finding it afterwards shows that the button changed nothing.
const std::string kInForce = "configuration in force\n";

// kLayouts puts both layouts and the saved configuration in place, kSavedOnly just the saved one,
// and kNothing neither.
enum class Files { kLayouts, kSavedOnly, kNothing };

struct SwitchCase {
    const char* name;
    int dist;
    void (*button)(GtkWidget*, gpointer);
    Files files;
    Events steps;
    std::string xconf;  // /etc/X11/xorg.conf afterwards
};

const Events kRestart = {"init 3", "init 5"};
// Differs from what generating a layout from kSaved gives, so it also shows whether an existing
// layout was copied as it stood.
const std::string kPrepared = "prepared layout\n";

const SwitchCase kSwitches[] = {
    {"extended_on_u0904",
     3,
     Extended,
     Files::kLayouts,
     {"copy /etc/X11/extended /etc/X11/xorg.conf", "kill -9 $(pidof X)"},
     kPrepared},
    {"mirror_on_u0904",
     3,
     Mirror,
     Files::kLayouts,
     {"copy /etc/X11/mirror /etc/X11/xorg.conf", "kill -9 $(pidof X)", "copy /etc/X11/mirror /etc/X11/xorg.conf",
      "init 3", "init 5"},
     kPrepared},
    {"extended_on_fc10",
     5,
     Extended,
     Files::kLayouts,
     {"copy /etc/X11/extended /etc/X11/xorg.conf", "init 3", "init 5"},
     kPrepared},
    {"mirror_without_distribution",
     0,
     Mirror,
     Files::kLayouts,
     {"copy /etc/X11/mirror /etc/X11/xorg.conf", "init 3", "init 5"},
     kPrepared},
    {"extended_on_fc9_prepared",
     4,
     Extended,
     Files::kLayouts,
     {"copy /etc/X11/extended /etc/X11/xorg.conf", "init 3", "init 5"},
     kPrepared},
    {"extended_on_fc9_generated",
     4,
     Extended,
     Files::kSavedOnly,
     {"write /etc/X11/.extended", "copy /etc/X11/.extended /etc/X11/extended",
      "copy /etc/X11/extended /etc/X11/xorg.conf", "init 3", "init 5"},
     dualwiz::ExtendedConfiguration(kSaved)},
    {"mirror_on_fc9_generated",
     4,
     Mirror,
     Files::kSavedOnly,
     {"write /etc/X11/.mirror", "copy /etc/X11/.mirror /etc/X11/mirror", "copy /etc/X11/mirror /etc/X11/xorg.conf",
      "init 3", "init 5"},
     dualwiz::MirrorConfiguration(kSaved)},
    {"extended_on_fc9_nothing_saved",
     4,
     Extended,
     Files::kNothing,
     {"dialog error Cannot create /etc/X11/extended: the saved X configuration /etc/X11/xorg.conf.orig is missing. "
      "The X configuration was left unchanged.",
      "answer ok"},
     kInForce},
    {"mirror_on_fc9_nothing_saved",
     4,
     Mirror,
     Files::kNothing,
     {"dialog error Cannot create /etc/X11/mirror: the saved X configuration /etc/X11/xorg.conf.orig is missing. "
      "The X configuration was left unchanged.",
      "answer ok"},
     kInForce},
};

// GoogleTest finds this by argument type and prints the case name instead of the bytes of the
// struct.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class Switching : public InProcess, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switching, CopiesTheLayoutAndRestartsX) {
    const SwitchCase& c = GetParam();
    if (c.files == Files::kNothing && !gHaveDisplay) GTEST_SKIP() << "no X display for the error dialog";
    box.Write("/etc/X11/xorg.conf", kInForce);
    if (c.files == Files::kLayouts) {
        box.Write("/etc/X11/extended", kPrepared);
        box.Write("/etc/X11/mirror", kPrepared);
    }
    if (c.files != Files::kNothing) box.Write("/etc/X11/xorg.conf.orig", kSaved);
    gDist = c.dist;
    c.button(nullptr, nullptr);
    EXPECT_EQ(Recorded(), c.steps);
    EXPECT_EQ(box.Read("/etc/X11/xorg.conf"), c.xconf);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, Switching, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

// A layout generated once stays: a later change of the saved configuration does not reach it.
TEST_F(InProcess, GeneratedLayoutIsReused) {
    box.Write("/etc/X11/xorg.conf.orig", kSaved);
    gDist = 4;
    Mirror(nullptr, nullptr);
    box.Write("/etc/X11/xorg.conf.orig", "changed after the first switch\n");
    box.ClearRecord();
    Mirror(nullptr, nullptr);
    EXPECT_EQ(Recorded(), Events({"copy /etc/X11/mirror /etc/X11/xorg.conf", "init 3", "init 5"}));
    EXPECT_EQ(box.Read("/etc/X11/xorg.conf"), dualwiz::MirrorConfiguration(kSaved));
    EXPECT_EQ(box.Read("/etc/X11/.mirror"), dualwiz::MirrorConfiguration(kSaved));
}

}  // namespace
