// SPDX-License-Identifier: MIT
// A host started for one test and closed after it.
#pragma once
#include <gtest/gtest.h>

#include "x15host/host.h"
#include "x15host/log.h"

class HostTest : public ::testing::Test {
protected:
    void start(const x15host::Config& c = {}) {
        x15host::configure(c);
        ASSERT_TRUE(x15host::start());
    }
    void SetUp() override { x15host::clearLog(); }
    void TearDown() override { x15host::close(); }
};

inline x15host::Config depthConfig(int depth) {
    x15host::Config c;
    c.depth = depth;
    return c;
}
