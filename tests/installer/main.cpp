// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <gtk/gtk.h>

bool gHaveDisplay = false;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gHaveDisplay = gtk_init_check(&argc, &argv);
    return RUN_ALL_TESTS();
}
