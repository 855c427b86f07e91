// SPDX-License-Identifier: MIT
// The test hooks stay out of the shipped program's reach: screenshots are taken only inside
// the sandbox, and neither they nor the record are written through a planted link.
#include "sandbox.h"
#include "tests/support/dualwiz_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class Seams : public ::testing::Test {
protected:
    void SetUp() override {
        shots = box.root() + "/../shots";
        fs::create_directories(shots);
        victim = box.root() + "/../victim";
        std::ofstream(victim) << "the file a link points at\n";
    }
    void TearDown() override {
        if (window) gtk_widget_destroy(window);
        dualwiz::UseSeams(nullptr, nullptr, nullptr);
    }
    // A drawn window to take pictures of.
    void ShowWindow() {
        GtkWidget* bar = nullptr;
        window = dualwiz::BuildInstallerWindow("Nuvon Post Installer", &bar);
        gtk_widget_show_all(window);
        while (gtk_events_pending()) gtk_main_iteration();
    }
    std::string Victim() const {
        std::ifstream in(victim);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Sandbox box;
    std::string shots, victim;
    GtkWidget* window = nullptr;
};

TEST_F(Seams, ScreenshotsOnlyInsideTheSandbox) {
    if (!gHaveDisplay) GTEST_SKIP() << "no X display";
    ShowWindow();
    ASSERT_TRUE(dualwiz::UseSeams(nullptr, shots.c_str(), nullptr));
    dualwiz::Shot(window, "outside");
    EXPECT_FALSE(fs::exists(shots + "/outside.png"));

    ASSERT_TRUE(dualwiz::UseSeams(box.root().c_str(), shots.c_str(), nullptr));
    dualwiz::Shot(window, "inside");
    EXPECT_GT(fs::file_size(shots + "/inside.png"), 0u);
    dualwiz::Shot(window, "inside");  // taken again over the first one
    EXPECT_GT(fs::file_size(shots + "/inside.png"), 0u);
}

TEST_F(Seams, NoWriteThroughAPlantedLink) {
    if (!gHaveDisplay) GTEST_SKIP() << "no X display";
    ShowWindow();
    ASSERT_TRUE(dualwiz::UseSeams(box.root().c_str(), shots.c_str(), nullptr));
    fs::create_symlink(victim, shots + "/symbolic.png");
    fs::create_hard_link(victim, shots + "/hard.png");
    const std::string before = Victim();
    dualwiz::Shot(window, "symbolic");
    dualwiz::Shot(window, "hard");
    EXPECT_EQ(Victim(), before);
    EXPECT_TRUE(fs::is_symlink(shots + "/symbolic.png"));
}

TEST_F(Seams, RecordNeverThroughALink) {
    ASSERT_TRUE(dualwiz::UseSeams(box.root().c_str(), nullptr, nullptr));
    fs::create_symlink(victim, box.Real("/dualwiz.record"));
    const std::string before = Victim();
    dualwiz::Record("an event");
    EXPECT_EQ(Victim(), before);
    fs::remove(box.Real("/dualwiz.record"));
    // A pipe planted at the name with no reader would block an open for writing for ever.
    ASSERT_EQ(mkfifo(box.Real("/dualwiz.record").c_str(), 0600), 0);
    dualwiz::Record("an event");
    fs::remove(box.Real("/dualwiz.record"));
    dualwiz::Record("an event");
    EXPECT_EQ(box.Record(), std::vector<std::string>{"an event"});
}

}  // namespace
