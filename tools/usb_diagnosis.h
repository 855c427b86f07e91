// SPDX-License-Identifier: MIT
// What ravixctl tells a person whose dongle cannot be opened or claimed: the
// device node, libusb's reason and a hint at the usual cause. Pure.
#pragma once

#include <string>

namespace usb_diagnosis {

// The device node of a USB device, from the names libusb 0.1 gives its bus
// directory and device file on Linux ("001" and "004": /dev/bus/usb/001/004).
std::string deviceNode(const char* busDirectory, const char* deviceFile);

enum class Step { kOpen, kClaim };

// A hint for the error number a step failed with, or "" when there is none
// to give: no write access to the node (the udev rule), the interface held
// by another program (the X server), the dongle gone.
std::string hint(Step step, int error);

}  // namespace usb_diagnosis
