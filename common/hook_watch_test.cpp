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

TEST(HookWatch, AWheelTheMouseHookMissed) {
    HookWatch w = {};
    Check(&w, Queued(1000, 1, 1));
    HookWatchFacts f = Queued(2000, 2, 2);
    f.wheelMissed = true;
    EXPECT_EQ(HWK_MOUSE, HookWatchCheck(&w, &f));
}

// Every wheel turn the mouse hook reports passed the low-level hook first: a hook that counts
// fewer turns than the reports is lost, however late a busy window read them, and moves (which
// another program's SetCursorPos makes past the low-level hook) are no evidence at all.
TEST(HookWatch, TurnsTheLowLevelHookDidNotCount) {
    struct Step {
        const char* what;
        bool turn;
        uint32_t seen;
        uint32_t lost;
    } const steps[] = {
        {"counting starts", false, 40, 0},
        {"a turn it counted", true, 41, 0},
        {"a move, whatever the counts", false, 41, 0},
        {"reports that lag behind the count", true, 45, 0},
        {"", true, 45, 0},
        {"", true, 45, 0},
        {"", true, 45, 0},
        {"two turns that were on their way", true, 45, 0},
        {"", true, 45, 0},
        {"one more than it counted and those", true, 45, HWK_LLMOUSE},
        {"counting starts afresh: installed again", true, 45, 0},
        {"", true, 45, 0},
        {"", true, 45, 0},
        {"still not counting", true, 45, 0},
    };
    HookWatch w = {};
    uint32_t time = 1000;
    for (const Step& s : steps) {
        HookWatchFacts f = Queued(time, 1 + time, 1 + time);
        f.wheelTurn = s.turn;
        f.llTurnsSeen = s.seen;
        EXPECT_EQ(s.lost, HookWatchCheck(&w, &f)) << s.what << " at " << time;
        time += 100;
    }
    // Asked for again once the retry time passed.
    HookWatchFacts f = Queued(time + HookWatchRetryMs, 1, 2);
    f.wheelTurn = true;
    f.llTurnsSeen = 45;
    EXPECT_EQ(HWK_LLMOUSE, HookWatchCheck(&w, &f) & HWK_LLMOUSE);
}

// The debug hook blocks hooks by type, in the program's own thread too: a kind it blocks gives
// no sign of life and is not installed again for it.
TEST(HookWatch, KindsTheDebugHookBlocksAreNotJudged) {
    EXPECT_EQ(HookWatchBlockedKinds(1u << 4), uint32_t(HWK_GETMSG)) << "WH_GETMESSAGE is 3";
    EXPECT_EQ(HookWatchBlockedKinds(1u << 5), uint32_t(HWK_CALLWND)) << "WH_CALLWNDPROC is 4";
    EXPECT_EQ(HookWatchBlockedKinds(1u << 8), uint32_t(HWK_MOUSE)) << "WH_MOUSE is 7";
    EXPECT_EQ(HookWatchBlockedKinds(1u << 15), uint32_t(HWK_LLMOUSE)) << "WH_MOUSE_LL is 14";
    EXPECT_EQ(HookWatchBlockedKinds(0x0001 | 0x0004 | 0x0800), 0u) << "other types";
    EXPECT_EQ(HookWatchBlockedKinds(0xFFFF), kAll);

    HookWatch w = {};
    Check(&w, Queued(1000, 5, 7));
    HookWatchFacts f = Queued(1100, 5, 7);
    f.blocked = HWK_GETMSG | HWK_CALLWND | HWK_MOUSE | HWK_LLMOUSE;
    f.wheelMissed = true;
    for (int i = 0; i < 5; ++i) {
        f.time += 2 * HookWatchRetryMs;
        f.wheelTurn = true;
        EXPECT_EQ(0u, HookWatchCheck(&w, &f)) << i;
    }
    // Unblocked, the beats move again and the low-level hook counts from then on.
    f.blocked = 0;
    f.wheelMissed = false;
    f.getMsgBeat = 6;
    f.callWndBeat = 8;
    EXPECT_EQ(0u, HookWatchCheck(&w, &f));
}

// The hooks' own turns are known to the message hook however late their window takes them.
TEST(HookTurns, OwnTurnsAreKnownOnce) {
    HookTurns t = {};
    EXPECT_FALSE(HookTurnTake(&t, 0x10, 0xFF880000, 0x00640064)) << "nothing noted";
    HookTurnNote(&t, t.next++, 0x10, 0xFF880000, 0x00640064);
    HookTurnNote(&t, t.next++, 0x20, 0x00780000, 0x00C800C8);
    EXPECT_FALSE(HookTurnTake(&t, 0x10, 0xFF880004, 0x00640064)) << "other keys";
    EXPECT_FALSE(HookTurnTake(&t, 0x10, 0xFF880000, 0x00640065)) << "another point";
    EXPECT_FALSE(HookTurnTake(&t, 0x11, 0xFF880000, 0x00640064)) << "another window";
    EXPECT_TRUE(HookTurnTake(&t, 0x10, 0xFF880000, 0x00640064));
    EXPECT_FALSE(HookTurnTake(&t, 0x10, 0xFF880000, 0x00640064)) << "taken once";
    EXPECT_TRUE(HookTurnTake(&t, 0x20, 0x00780000, 0x00C800C8));
    EXPECT_FALSE(HookTurnTake(&t, 0, 0, 0)) << "a free slot is no turn";

    // The oldest turn gives way when more are on their way than there are slots.
    for (uint32_t i = 0; i <= kHookTurnSlots; ++i)
        HookTurnNote(&t, t.next++, 0x100 + i, i, i);
    EXPECT_FALSE(HookTurnTake(&t, 0x100, 0, 0));
    for (uint32_t i = 1; i <= kHookTurnSlots; ++i)
        EXPECT_TRUE(HookTurnTake(&t, 0x100 + i, i, i)) << i;
    // The counter wraps without skipping a slot.
    t.next = 0xFFFFFFFFu;
    HookTurnNote(&t, t.next++, 0x300, 1, 1);
    HookTurnNote(&t, t.next++, 0x301, 1, 1);
    EXPECT_TRUE(HookTurnTake(&t, 0x300, 1, 1));
    EXPECT_TRUE(HookTurnTake(&t, 0x301, 1, 1));
}

TEST(HookWatch, OnlyHooksTheProgramHolds) {
    HookWatch w = {};
    Check(&w, Queued(1000, 1, 1));
    HookWatchFacts f = Queued(1100, 1, 1);
    f.wheelMissed = true;
    f.wheelTurn = true;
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
