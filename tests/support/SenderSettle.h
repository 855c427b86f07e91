// SPDX-License-Identifier: MIT
// The deferred mode's updates go out from the sender thread after the
// deferral: tests run the server's loop on its clock, a millisecond at a
// time, until everything reported has been sent and the X thread took in
// what the sender did. Without a sender thread there is nothing to wait for.
#pragma once
#include <gtest/gtest.h>

#include "desktop/XserverDesktop.h"
#include "dongle/ravix_sender.h"
#include "x15host/host.h"

inline void settleDeferred(XserverDesktop* desktop, RavixDongle* dongle) {
    if (!ravix::sendsFromThread(dongle)) return;
    for (int pass = 0; pass < 20000; ++pass) {
        ASSERT_TRUE(ravix::waitForSenderIdle(dongle, 60000)) << "the sender thread is stuck";
        if (!desktop->timerPending && ravix::senderSettled(dongle)) return;
        x15host::runStep(1);
    }
    FAIL() << "the deferred mode did not settle";
}
