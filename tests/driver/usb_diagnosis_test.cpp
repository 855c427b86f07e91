// SPDX-License-Identifier: MIT
// What ravixctl says when the dongle cannot be opened or claimed.
#include <gtest/gtest.h>

#include <cerrno>

#include "tools/usb_diagnosis.h"

namespace {

using usb_diagnosis::Step;

TEST(UsbDiagnosis, DeviceNodeOfLibusbNames) {
    EXPECT_EQ(usb_diagnosis::deviceNode("001", "004"), "/dev/bus/usb/001/004");
    EXPECT_EQ(usb_diagnosis::deviceNode(nullptr, nullptr), "/dev/bus/usb/?/?");
}

TEST(UsbDiagnosis, HintForTheCause) {
    struct {
        Step step;
        int error;
        const char* mentions;  // "" for no hint
    } const cases[] = {
        {Step::kOpen, EACCES, "udev rule 70-ravixclone.rules"},
        {Step::kClaim, EPERM, "udev rule 70-ravixclone.rules"},  // opened for reading only
        {Step::kClaim, EBUSY, "X server with ravixclone loaded"},
        {Step::kOpen, EBUSY, ""},
        {Step::kClaim, ENODEV, "plug it in again"},
        {Step::kClaim, EIO, ""},
        {Step::kOpen, 0, ""},
    };
    for (const auto& c : cases) {
        const std::string hint = usb_diagnosis::hint(c.step, c.error);
        if (*c.mentions)
            EXPECT_NE(hint.find(c.mentions), std::string::npos) << c.error << ": " << hint;
        else
            EXPECT_EQ(hint, "") << c.error;
    }
}

}  // namespace
