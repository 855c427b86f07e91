// SPDX-License-Identifier: MIT
// The main-loop step: screen and registered block and wakeup handlers, and
// timers on the host's clock.
#include "host_fixture.h"

namespace {

// Drives the host's main loop step by step with runStep and records who was called. Block and
// wakeup handlers append a name to calls, which is compared as a whole, so order and number are
// checked together. Timer callbacks append the clock to the TimerLog they get as argument, and
// that log's address to fireOrder. Both vectors outlive a test: SetUp empties calls, and the one
// test that reads fireOrder clears it first.
std::vector<std::string> calls;

void blockA(pointer data, pointer timeout, pointer readmask) {
    EXPECT_NE(timeout, nullptr);
    EXPECT_NE(readmask, nullptr);
    calls.push_back(std::string("blockA:") + static_cast<const char*>(data));
}
void wakeupA(pointer data, int, pointer) { calls.push_back(std::string("wakeupA:") + static_cast<const char*>(data)); }
void blockB(pointer, pointer, pointer) { calls.push_back("blockB"); }
void wakeupB(pointer, int, pointer) { calls.push_back("wakeupB"); }

// Removes handler A from inside a pass: A is not called again, B still is.
void blockRemovingA(pointer, pointer, pointer) {
    calls.push_back("remover");
    RemoveBlockAndWakeupHandlers(blockA, wakeupA, const_cast<char*>("a"));
}

ScreenBlockHandlerProcPtr wrappedBlock;
void screenBlock(int screenNum, pointer data, pointer timeout, pointer readmask) {
    calls.push_back("screen" + std::to_string(screenNum));
    // The member holds a single function, so the replaced handler runs only if it is called from
    // here.
    wrappedBlock(screenNum, data, timeout, readmask);
}

class MainLoopTest : public HostTest {
protected:
    void SetUp() override {
        // Overriding SetUp hides the base version, which clears the log.
        HostTest::SetUp();
        calls.clear();
    }
};

TEST_F(MainLoopTest, StepCallsScreenThenRegisteredHandlers) {
    start();
    ScreenPtr s = x15host::screen();
    // Saved before the member is overwritten; in the other order screenBlock would end up calling
    // itself without end.
    wrappedBlock = s->BlockHandler;
    s->BlockHandler = screenBlock;
    ASSERT_TRUE(RegisterBlockAndWakeupHandlers(blockA, wakeupA, const_cast<char*>("a")));
    ASSERT_TRUE(RegisterBlockAndWakeupHandlers(blockB, wakeupB, nullptr));

    x15host::runStep();
    // Block handlers all finish before the first wakeup handler, and both kinds run in the order
    // of registration.
    EXPECT_EQ(calls, (std::vector<std::string>{"screen0", "blockA:a", "blockB", "wakeupA:a", "wakeupB"}));
    EXPECT_EQ(x15host::screenBlockHandlerCalls(), 1);

    calls.clear();
    RemoveBlockAndWakeupHandlers(blockB, wakeupB, nullptr);
    x15host::runStep();
    EXPECT_EQ(calls, (std::vector<std::string>{"screen0", "blockA:a", "wakeupA:a"}));
}

TEST_F(MainLoopTest, HandlerRemovedDuringAPassIsNotCalledAgain) {
    start();
    // Registered ahead of A, so that A is still to come in the pass when it is removed.
    ASSERT_TRUE(RegisterBlockAndWakeupHandlers(blockRemovingA, nullptr, nullptr));
    ASSERT_TRUE(RegisterBlockAndWakeupHandlers(blockA, wakeupA, const_cast<char*>("a")));
    x15host::runStep();
    x15host::runStep();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "remover"}));
}

struct TimerLog {
    std::vector<CARD32> fired;  // clock at each call
    CARD32 again = 0;           // what the callback returns
    bool freeItself = false;
};

std::vector<TimerLog*> fireOrder;

CARD32 onTimer(OsTimerPtr timer, CARD32 now, pointer arg) {
    auto* log = static_cast<TimerLog*>(arg);
    log->fired.push_back(now);
    fireOrder.push_back(log);
    // The timer must not be touched after this; the test that sets freeItself leaves again at 0.
    if (log->freeItself) TimerFree(timer);
    return log->again;
}

TEST_F(MainLoopTest, TimersFireWhenTheClockReachesThem) {
    start();
    const CARD32 t0 = GetTimeInMillis();
    TimerLog log;
    OsTimerPtr timer = TimerSet(nullptr, 0, 50, onTimer, &log);
    ASSERT_NE(timer, nullptr);

    // 49 ms is one short of the delay, and the next step of 1 ms reaches it exactly.
    x15host::runStep(49);
    EXPECT_TRUE(log.fired.empty());
    x15host::runStep(1);
    EXPECT_EQ(log.fired, (std::vector<CARD32>{t0 + 50}));
    x15host::runStep(1000);
    EXPECT_EQ(log.fired.size(), 1u) << "a timer fires once unless its callback re-arms it";

    // A callback's result re-arms the timer for that many milliseconds.
    log.fired.clear();
    log.again = 20;
    // The steps so far add up to 1050 ms, so this is due at t0 + 1060.
    TimerSet(timer, 0, 10, onTimer, &log);
    x15host::advanceClock(10);
    x15host::runStep();
    x15host::runStep(20);
    // The timer is already armed for t0 + 1100, so it fires once more, returns 0 and then rests.
    log.again = 0;
    x15host::runStep(20);
    EXPECT_EQ(log.fired, (std::vector<CARD32>{t0 + 1060, t0 + 1080, t0 + 1100}));

    // Cancelled, re-armed with 0 and absolute timers.
    log.fired.clear();
    TimerSet(timer, 0, 10, onTimer, &log);
    TimerCancel(timer);
    x15host::runStep(100);
    TimerSet(timer, 0, 10, onTimer, &log);
    // A delay of 0 disarms the timer that the line before has just set.
    TimerSet(timer, 0, 0, onTimer, &log);
    x15host::runStep(100);
    EXPECT_TRUE(log.fired.empty());
    // With TimerAbsolute the third argument is a clock time, not a delay.
    TimerSet(timer, TimerAbsolute, GetTimeInMillis() + 5, onTimer, &log);
    x15host::runStep(5);
    EXPECT_EQ(log.fired.size(), 1u);
    TimerFree(timer);
}

TEST_F(MainLoopTest, TimersFireEarliestFirstAndMayFreeThemselves) {
    start();
    TimerLog late, early;
    early.freeItself = true;
    fireOrder.clear();
    OsTimerPtr lateTimer = TimerSet(nullptr, 0, 30, onTimer, &late);
    // The pointer is not kept, because the callback frees this timer.
    TimerSet(nullptr, 0, 10, onTimer, &early);
    // Both timers fall due within this one step, and the later one was created first, so the order
    // can only come from the due times.
    x15host::runStep(100);
    EXPECT_EQ(fireOrder, (std::vector<TimerLog*>{&early, &late}));
    TimerFree(lateTimer);
}

}  // namespace
