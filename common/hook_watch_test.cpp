#include "common/hook_watch.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kAll = HWK_GETMSG | HWK_CALLWND | HWK_MOUSE | HWK_LLMOUSE;

HookWatchFacts Queued(uint32_t time, uint32_t getMsgBeat, uint32_t callWndBeat) {
    HookWatchFacts f = {};
    f.installed = kAll;
    f.time = time;
    f.queued = true;
    f.getMsgBeat = getMsgBeat;
    f.callWndBeat = callWndBeat;
    f.llLastEvent = time;
    return f;
}

uint32_t Check(HookWatch* w, HookWatchFacts f) {
    return HookWatchCheck(w, &f);
}

TEST(HookWatchWheelMissed, OnlyLongAfterTheMouseHooksLastWheel) {
    struct Case {
        const char* what;
        uint32_t now, lastWheel, lastReport;
        bool owned, missed;
    } const cases[] = {
        {"a re-post right after the turn", 10100, 10000, 0, true, false},
        {"exactly the re-post time", 10500, 10000, 0, true, false},
        {"past it", 10501, 10000, 0, true, true},
        {"no owner to report to", 20000, 10000, 0, false, false},
        {"reported a moment ago", 20000, 10000, 19800, true, false},
        {"reported long ago", 20000, 10000, 19000, true, true},
        {"a turn stamped after the message was read", 10000, 10050, 0, true, false},
        {"across the tick wrap", 0x100, 0xFFFFFF00u, 0, true, false},
        {"across the tick wrap, long after", 0x300, 0xFFFFFF00u, 0, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.missed, HookWatchWheelMissed(c.now, c.lastWheel, c.lastReport, c.owned))
            << c.what;
}

TEST(HookWatch, BeatsThatMoveMeanTheHooksLive) {
    HookWatch w = {};
    EXPECT_EQ(0u, Check(&w, Queued(1000, 5, 7))) << "the first look only remembers";
    EXPECT_EQ(0u, Check(&w, Queued(1100, 6, 8)));
    EXPECT_EQ(0u, Check(&w, Queued(1200, 9, 9)));
}

TEST(HookWatch, ABeatThatStandsStillIsALostHook) {
    struct Case {
        const char* what;
        uint32_t getMsg, callWnd;
        bool queued;
        uint32_t lost;
    } const cases[] = {
        {"message hook", 5, 8, true, HWK_GETMSG},
        {"call-window hook", 6, 7, true, HWK_CALLWND},
        {"both", 5, 7, true, HWK_GETMSG | HWK_CALLWND},
        {"a sent message never passes the message hook", 5, 8, false, 0},
    };
    for (const Case& c : cases) {
        HookWatch w = {};
        Check(&w, Queued(1000, 5, 7));
        HookWatchFacts f = Queued(1100, c.getMsg, c.callWnd);
        f.queued = c.queued;
        EXPECT_EQ(c.lost, HookWatchCheck(&w, &f)) << c.what;
    }
}

TEST(HookWatch, MissedWheelsAndUnseenInput) {
    HookWatch w = {};
    Check(&w, Queued(1000, 1, 1));
    HookWatchFacts f = Queued(2000, 2, 2);
    f.wheelMissed = true;
    EXPECT_EQ(HWK_MOUSE, HookWatchCheck(&w, &f));

    struct Case {
        const char* what;
        uint32_t time, llLastEvent;
        bool mouseInput;
        uint32_t lost;
    } const cases[] = {
        {"the low-level hook saw it first", 5000, 4990, true, 0},
        {"a busy thread read it late", 5000, 4000, true, 0},
        {"not seen for longer", 5000, 3999, true, HWK_LLMOUSE},
        {"no mouse input in the message", 5000, 1000, false, 0},
        {"an event after the report was posted", 5000, 5010, true, 0},
        {"across the tick wrap", 0x200, 0xFFFFFF00u, true, 0},
    };
    for (const Case& c : cases) {
        HookWatch v = {};
        Check(&v, Queued(c.time - 10, 1, 1));
        HookWatchFacts g = Queued(c.time, 2, 2);
        g.mouseInput = c.mouseInput;
        g.llLastEvent = c.llLastEvent;
        EXPECT_EQ(c.lost, HookWatchCheck(&v, &g)) << c.what;
    }
}

TEST(HookWatch, OnlyHooksTheProgramHolds) {
    HookWatch w = {};
    Check(&w, Queued(1000, 1, 1));
    HookWatchFacts f = Queued(1100, 1, 1);
    f.wheelMissed = true;
    f.mouseInput = true;
    f.llLastEvent = 0;
    f.installed = HWK_CALLWND | HWK_MOUSE; // paused hooks and no remapping
    EXPECT_EQ(HWK_CALLWND | HWK_MOUSE, HookWatchCheck(&w, &f));
    f.installed = 0;
    f.time = 5000;
    EXPECT_EQ(0u, HookWatchCheck(&w, &f));
}

// A hook the system refuses again at once is not installed on every message.
TEST(HookWatch, ReinstallsAKindAtMostOncePerRetryTime) {
    HookWatch w = {};
    Check(&w, Queued(1000, 1, 1));
    EXPECT_EQ(HWK_GETMSG, Check(&w, Queued(1100, 1, 2)));
    EXPECT_EQ(0u, Check(&w, Queued(1200, 1, 3))) << "still refused, too soon";
    EXPECT_EQ(HWK_CALLWND, Check(&w, Queued(1300, 2, 3))) << "another kind is not held up";
    EXPECT_EQ(0u, Check(&w, Queued(1100 + HookWatchRetryMs - 1, 2, 4)));
    EXPECT_EQ(HWK_GETMSG, Check(&w, Queued(1100 + HookWatchRetryMs, 2, 5)));
}

} // namespace
