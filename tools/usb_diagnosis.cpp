// SPDX-License-Identifier: MIT
#include "tools/usb_diagnosis.h"

#include <cerrno>

namespace usb_diagnosis {

std::string deviceNode(const char* busDirectory, const char* deviceFile) {
    return std::string("/dev/bus/usb/") + (busDirectory ? busDirectory : "?") + "/" + (deviceFile ? deviceFile : "?");
}

// libusb 0.1 opens a node it may not write for reading only; the claim then
// fails with EPERM. An open refused outright fails with EACCES.
std::string hint(Step step, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "this user may not write the device node: the udev rule 70-ravixclone.rules "
                   "(lib/udev/rules.d) gives it to the user of the active session at the seat; "
                   "plug the dongle in again after installing the rule";
        case EBUSY:
            return step == Step::kClaim ? "another program holds the dongle: an X server with ravixclone loaded "
                                          "holds it while it runs"
                                        : "";
        case ENODEV:
        case ENOENT: return "the dongle left the bus: plug it in again";
        default: return "";
    }
}

}  // namespace usb_diagnosis
