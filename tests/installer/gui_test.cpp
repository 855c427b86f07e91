// SPDX-License-Identifier: MIT
// The progress display on real GTK widgets, and a real click on Uninstall in the running
// utilities window.
#include "sandbox.h"
#include "tests/support/dualwiz_internal.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// Real widgets, with the seams aimed at a sandbox all the same.
class Gui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gHaveDisplay) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(dualwiz::UseSeams(box.root().c_str(), ShotsDir("gui").c_str(), nullptr));
        gDist = 0;
        gFunc = 1;
        gPhase = 0;
        window = dualwiz::BuildInstallerWindow("Nuvon Post Installer", &widget);
        bar = GTK_PROGRESS_BAR(widget);
    }
    void TearDown() override {
        if (window) gtk_widget_destroy(window);
        dualwiz::UseSeams(nullptr, nullptr, nullptr);
    }
    Sandbox box;
    GtkWidget* window = nullptr;
    GtkWidget* widget = nullptr;
    GtkProgressBar* bar = nullptr;
};

TEST_F(Gui, BarGrowsToEightTenthsThenRestartsFromTheOtherSide) {
    const struct {
        double fraction;
        GtkProgressBarOrientation orientation;
    } ticks[] = {
        {0.1, GTK_PROGRESS_LEFT_TO_RIGHT}, {0.2, GTK_PROGRESS_LEFT_TO_RIGHT}, {0.3, GTK_PROGRESS_LEFT_TO_RIGHT},
        {0.4, GTK_PROGRESS_LEFT_TO_RIGHT}, {0.5, GTK_PROGRESS_LEFT_TO_RIGHT}, {0.6, GTK_PROGRESS_LEFT_TO_RIGHT},
        {0.7, GTK_PROGRESS_LEFT_TO_RIGHT}, {0.8, GTK_PROGRESS_LEFT_TO_RIGHT}, {0.1, GTK_PROGRESS_RIGHT_TO_LEFT},
        {0.2, GTK_PROGRESS_RIGHT_TO_LEFT}, {0.3, GTK_PROGRESS_RIGHT_TO_LEFT}, {0.4, GTK_PROGRESS_RIGHT_TO_LEFT},
        {0.5, GTK_PROGRESS_RIGHT_TO_LEFT}, {0.6, GTK_PROGRESS_RIGHT_TO_LEFT}, {0.7, GTK_PROGRESS_RIGHT_TO_LEFT},
        {0.8, GTK_PROGRESS_RIGHT_TO_LEFT}, {0.1, GTK_PROGRESS_LEFT_TO_RIGHT},
    };
    gtk_widget_show_all(window);
    int tick = 0;
    for (const auto& t : ticks) {
        ++tick;
        dualwiz::BarStep(bar);
        EXPECT_NEAR(gtk_progress_bar_get_fraction(bar), t.fraction, 1e-6) << "tick " << tick;
        EXPECT_EQ(gtk_progress_bar_get_orientation(bar), t.orientation) << "tick " << tick;
        if (tick == 4 || tick == 11) dualwiz::Shot(window, "bar-tick-" + std::to_string(tick));
    }
}

TEST_F(Gui, BarOfAnotherOrientationOnlyRestarts) {
    gtk_progress_bar_set_orientation(bar, GTK_PROGRESS_BOTTOM_TO_TOP);
    gtk_progress_bar_set_fraction(bar, 0.8);
    dualwiz::BarStep(bar);
    EXPECT_NEAR(gtk_progress_bar_get_fraction(bar), 0.1, 1e-6);
    EXPECT_EQ(gtk_progress_bar_get_orientation(bar), GTK_PROGRESS_BOTTOM_TO_TOP);
}

TEST_F(Gui, InstallTimerLabelsEachPhase) {
    const struct {
        int dist, phase;
        const char* label;
        double fraction;  // after one tick from an empty bar
    } cases[] = {
        {5, 0, "copy all needs", 0.1},       {5, 2, "process xorg.conf", 0.1}, {5, 4, "create shortcuts", 0.1},
        {5, 5, "Installation Completed", 1}, {4, 1, "copy all needs", 0.1},    {3, 0, "copy all needs", 0.1},
        {3, 1, "process xorg.conf", 0.1},    {3, 3, "create shortcuts", 0.1},  {3, 4, "Installation Completed", 1},
        {6, 2, "copy all needs", 0.1},       {7, 5, "copy all needs", 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.dist << " phase " << c.phase);
        gtk_widget_destroy(window);
        window = dualwiz::BuildInstallerWindow("Nuvon Post Installer", &widget);
        bar = GTK_PROGRESS_BAR(widget);
        gDist = c.dist;
        gPhase = c.phase;
        EXPECT_TRUE(Progress(bar));
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), c.label);
        EXPECT_NEAR(gtk_progress_bar_get_fraction(bar), c.fraction, 1e-6);
    }
}

TEST_F(Gui, UninstallTimerBeforeAndWhileTheWorkerRuns) {
    const struct {
        int phase;
        double before, after;
    } cases[] = {{0, 0.5, 0}, {1, 0.3, 0.4}, {1, 0.8, 0.1}, {7, 0.3, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " from " << c.before);
        gPhase = c.phase;
        gtk_progress_bar_set_fraction(bar, c.before);
        EXPECT_TRUE(UninsProgress(bar));
        EXPECT_NEAR(gtk_progress_bar_get_fraction(bar), c.after, 1e-6);
    }
}

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char chunk[256];
        while (fgets(chunk, sizeof chunk, p)) text += chunk;
        pclose(p);
    }
    return text;
}

// A mouse click on Uninstall starts the worker; the window's program ends as soon as the
// worker reports that it is done.
TEST(UtilitiesWindow, UninstallClickRunsTheWorkerAndEnds) {
    if (!gHaveDisplay) GTEST_SKIP() << "no X display";
    Sandbox box;
    box.Write("/etc/X11/xorg.conf", "mirror layout\n");
    box.Write("/etc/X11/xorg.conf.orig", "before the installation\n");
    const std::string shots = ShotsDir("uninstall_click");
    const Outcome outcome = RunDualwiz(box, {"--uti", "u0904"}, nullptr, shots, [] {
        std::string id = Output("xdotool search --sync --onlyvisible --name '^Zorvek Q-duo Utilities$' | head -1");
        id = id.substr(0, id.find('\n'));
        ASSERT_FALSE(id.empty());
        std::istringstream geometry(Output("xdotool getwindowgeometry --shell " + id));
        int width = 0, height = 0;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
        // Five equal rows: the third, Uninstall, sits at the middle of the window.
        const std::string click = "xdotool mousemove --window " + id + " " + std::to_string(width / 2) + " " +
                                  std::to_string(height / 2) + " click 1";
        ASSERT_EQ(system(click.c_str()), 0);
    });
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(box.Record("main"), std::vector<std::string>({"distribution 3", "window Zorvek Q-duo Utilities"}));
    const std::vector<std::string> worker = box.Record("worker");
    ASSERT_FALSE(worker.empty());
    EXPECT_EQ(worker.front(), "phase 1");
    EXPECT_EQ(worker.back(), "phase 2");
    EXPECT_EQ(box.Read("/etc/X11/xorg.conf"), "before the installation\n");
    if (!shots.empty()) {
        EXPECT_TRUE(std::filesystem::exists(shots + "/utilities.png"));
    }
}

}  // namespace
