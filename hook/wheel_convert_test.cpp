/*
 * Checks the arithmetic that turns wheel messages into scroll codes or cursor key presses, without
 * any window: facts go in as plain structs, and a verdict, a code and a repeat count come out.
 * Decide and Keys build or complete those facts and run the decision; Decide also answers a
 * request for the bar position with a second call. WheelPreciseState links successive calls,
 * holding the ramp and the rest of an unfinished notch, so tests that pass one state through
 * several turns depend on their order and times. The other tests cover helpers for modifiers,
 * directions, bar classes and rectangles.
 */
#include "hook/wheel_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hook/wheel_flags.h"

namespace {

// The line count sits in four bits from bit 16, directly below the columns, so n must stay within
// 0 to 15: Lines(16) would read as Columns(1). Lines(3) is 0x30000, and 15 stands for a page.
constexpr uint32_t Lines(uint32_t n) {
    return n << 16;
}
// Same coding as the line count, one hex digit higher: Columns(4) is 0x400000, and 15 is again a
// page.
constexpr uint32_t Columns(uint32_t n) {
    return n << 20;
}
// The unit is a tenth of a second, so Reset(3) lets a ramp survive pauses of up to 300 ms; 0 means
// there is no ramp.
constexpr uint32_t Reset(uint32_t tenths) {
    return tenths << 24;
}

// A ramp state in the middle of a series.
WheelPreciseState RampAt(uint32_t count, uint32_t time, uint32_t code) {
    WheelPreciseState st = WheelPreciseInit;
    st.lastCount = count;
    st.lastTime = time;
    st.lastCode = code;
    return st;
}

// Describes a message that is really taken from the queue for an enabled target, since otherwise
// the verdict would be WCV_NULL at once. The same word serves as effective and global word, and
// the target stays null, so successive calls count as one target and their partial notches add up.
WheelScrollFacts Vertical(uint32_t wheel, int32_t delta) {
    WheelScrollFacts f = {};
    f.wheel = wheel;
    f.globalWheel = wheel;
    f.delta = delta;
    f.kind = MsgVScroll;
    f.removing = true;
    f.targetEnabled = true;
    f.time = 10000;
    return f;
}

struct Result {
    WheelConvertVerdict verdict;
    uint32_t code;
    uint32_t repeat;
};

// Decides like the hook does: reads the bar when asked (bar at its minimum or not).
Result Decide(WheelScrollFacts f, WheelPreciseState* st, bool barRead = true, int32_t pos = 5,
              int32_t min = 0) {
    WheelScrollPlan p;
    WheelConvertVerdict v = WheelScrollDecide(&f, st, &p);
    if (v == WCV_NEED_BAR) {
        f.barKnown = true;
        f.barRead = barRead;
        f.barPos = pos;
        f.barMin = min;
        v = WheelScrollDecide(&f, st, &p);
        // A second request for the bar would leave the hook without a decision, so one answer has
        // to be enough, an unreadable bar included.
        EXPECT_NE(WCV_NEED_BAR, v);
    }
    return {v, p.code, p.repeat};
}

// Starts from a fresh state on each call, so neither a ramp nor a partial notch from an earlier
// case can change the count.
Result Decide(WheelScrollFacts f) {
    WheelPreciseState st = WheelPreciseInit;
    return Decide(f, &st);
}

// One notch is a delta of 120; a negative delta is a turn towards the user and scrolls down.
TEST(WheelConvert, ThreeLinesTowardsTheUser) {
    Result r = Decide(Vertical(WheelToVScroll | Lines(3), -120));
    EXPECT_EQ(WCV_SEND, r.verdict);
    EXPECT_EQ(SbLineDown, r.code);
    EXPECT_EQ(3u, r.repeat);
    r = Decide(Vertical(WheelToVScroll | Lines(3), 120));
    EXPECT_EQ(SbLineUp, r.code);
    EXPECT_EQ(3u, r.repeat);
}

// With a count of zero the verdict is WCV_LEAVE, not WCV_NULL: the wheel message goes on as it is
// instead of being swallowed. The horizontal kind takes its count from the columns, so Columns(0)
// gives the same result there.
TEST(WheelConvert, NoLinesLeavesTheMessageAlone) {
    EXPECT_EQ(WCV_LEAVE, Decide(Vertical(WheelToVScroll | Lines(0), -120)).verdict);
    WheelScrollFacts h = Vertical(ShiftWheelToHScroll | Columns(0), -120);
    h.kind = MsgHScroll;
    EXPECT_EQ(WCV_LEAVE, Decide(h).verdict);
}

// A peeked message can be seen again before it is removed, so counting it here would advance the
// ramp more than once for one turn. The state has to come out exactly as it went in, at 4, 1234
// and SbLineUp.
TEST(WheelConvert, PeekWithoutRemovalConvertsNothing) {
    WheelPreciseState st = RampAt(4, 1234, SbLineUp);
    WheelScrollFacts f = Vertical(WheelToVScroll | Lines(3) | PreciseScroll | Reset(3), -120);
    f.removing = false;
    Result r = Decide(f, &st);
    EXPECT_EQ(WCV_NULL, r.verdict);
    EXPECT_EQ(0u, r.repeat);
    EXPECT_EQ(4u, st.lastCount);
    EXPECT_EQ(1234u, st.lastTime);
    EXPECT_EQ(SbLineUp, st.lastCode);

    f.removing = true;
    f.targetEnabled = false; // a disabled target gets nothing either
    EXPECT_EQ(WCV_NULL, Decide(f, &st).verdict);
    EXPECT_EQ(4u, st.lastCount);
}

// A page up is replaced by three lines when the position is at or below the minimum: 0 with
// minimum 0 and -5 with minimum 0 both give lines. A position of -3 with minimum -10 still has
// room above it and stays a page, as does a bar that could not be read.
TEST(WheelConvert, PageScrolling) {
    struct Case {
        const char* what;
        int32_t delta;
        bool barRead;
        int32_t pos, min;
        uint32_t code, repeat;
    } cases[] = {
        {"page down", -120, true, 5, 0, SbPageDown, 1},
        {"page up", 120, true, 5, 0, SbPageUp, 1},
        {"at the top: lines instead", 120, true, 0, 0, SbLineUp, 3},
        {"above the minimum", 120, true, -5, 0, SbLineUp, 3},
        {"bar unreadable", 120, false, 0, 0, SbPageUp, 1},
        {"negative range", 120, true, -3, -10, SbPageUp, 1},
    };
    for (const Case& c : cases) {
        WheelPreciseState st = WheelPreciseInit;
        Result r =
            Decide(Vertical(WheelToVScroll | Lines(15), c.delta), &st, c.barRead, c.pos, c.min);
        EXPECT_EQ(WCV_SEND, r.verdict) << c.what;
        EXPECT_EQ(c.code, r.code) << c.what;
        EXPECT_EQ(c.repeat, r.repeat) << c.what;
    }
    // Paging down needs no read of the bar.
    WheelScrollFacts f = Vertical(WheelToVScroll | Lines(15), -120);
    WheelPreciseState st = WheelPreciseInit;
    WheelScrollPlan p;
    // Calls the decision directly, because Decide would answer a WCV_NEED_BAR silently and hide
    // that the bar was asked for.
    EXPECT_EQ(WCV_SEND, WheelScrollDecide(&f, &st, &p));
}

// The caller repeats the call with the same facts after reading the bar, so the first call must
// leave the ramp at 2 and 77; otherwise the repeat would count as a further turn.
TEST(WheelConvert, NeedBarChangesNothing) {
    WheelPreciseState st = RampAt(2, 77, SbLineDown);
    WheelScrollFacts f = Vertical(WheelToVScroll | Lines(15) | PreciseScroll | Reset(3), 120);
    WheelScrollPlan p;
    EXPECT_EQ(WCV_NEED_BAR, WheelScrollDecide(&f, &st, &p));
    EXPECT_EQ(2u, st.lastCount);
    EXPECT_EQ(77u, st.lastTime);
}

// The count starts from the word and is then toggled between lines and a page. With
// CtrlPageScroll, Ctrl turns 3 lines into a page, but a page into 3 lines and none into a page.
// Over a bar the starting point depends on whose bar it is: over the window's own vertical bar
// with WheelToVScroll the plain wheel pages and Shift or Ctrl brings the lines back, while over a
// bar control it is the other way round.
TEST(WheelConvert, CountAndToggles) {
    // Keys, over-bar indicator, target is the message window, word, kind -> count.
    struct Case {
        const char* what;
        uint32_t wheel;
        uint32_t kind;
        uint32_t keys;
        uint32_t overBar;
        bool self;
        // Horizontal cases expect the same names, since Windows gives line right and page right
        // the same values as line down and page down.
        uint32_t code, repeat; // for a turn towards the user
    } cases[] = {
        {"Ctrl pages with CtrlPageScroll", WheelToVScroll | CtrlPageScroll | Lines(3), MsgVScroll,
         MkControl, 0, true, SbPageDown, 1},
        {"Ctrl toggles a page back to 3 lines", WheelToVScroll | CtrlPageScroll | Lines(15),
         MsgVScroll, MkControl, 0, true, SbLineDown, 3},
        {"Ctrl without CtrlPageScroll counts lines", WheelToVScroll | Lines(3), MsgVScroll,
         MkControl, 0, true, SbLineDown, 3},
        {"Ctrl turns none into a page", WheelToVScroll | CtrlPageScroll | Lines(0), MsgVScroll,
         MkControl, 0, true, SbPageDown, 1},
        {"own vertical bar: plain wheel pages", WheelToVScroll | VScrollBarDetect | Lines(3),
         MsgVScroll, 0, DirVert, true, SbPageDown, 1},
        {"own vertical bar: Shift gives lines", WheelToVScroll | VScrollBarDetect | Lines(3),
         MsgVScroll, MkShift, DirVert, true, SbLineDown, 3},
        {"own vertical bar: Ctrl gives lines", WheelToVScroll | VScrollBarDetect | Lines(3),
         MsgVScroll, MkControl, DirVert, true, SbLineDown, 3},
        {"own vertical bar: Shift+Ctrl to the end", WheelToVScroll | VScrollBarDetect | Lines(3),
         MsgVScroll, MkShift | MkControl, DirVert, true, SbBottom, 1},
        {"any bar: middle button to the end", VScrollBarDetect | Lines(3), MsgVScroll, MkMButton,
         DirVert, false, SbBottom, 1},
        {"bar control: plain wheel gives lines", WheelToVScroll | VScrollBarDetect | Lines(3),
         MsgVScroll, 0, DirVert, false, SbLineDown, 3},
        {"bar control: Shift pages", WheelToVScroll | VScrollBarDetect | Lines(3), MsgVScroll,
         MkShift, DirVert, false, SbPageDown, 1},
        {"own bar without WheelToVScroll: plain gives lines", VScrollBarDetect | Lines(3),
         MsgVScroll, 0, DirVert, true, SbLineDown, 3},
        {"over a bar Ctrl toggles once, not again for CtrlPageScroll",
         VScrollBarDetect | CtrlPageScroll | Lines(3), MsgVScroll, MkControl, DirVert, false,
         SbPageDown, 1},
        {"horizontal columns", ShiftWheelToHScroll | Columns(4) | Lines(2), MsgHScroll, MkShift, 0,
         true, SbLineDown, 4},
        {"horizontal bar: Shift pages", HScrollBarDetect | Columns(4), MsgHScroll, MkShift, DirHorz,
         true, SbPageDown, 1},
        {"horizontal page", ShiftWheelToHScroll | Columns(15), MsgHScroll, MkShift, 0, true,
         SbPageDown, 1},
        {"out-of-range count 12 is lines", WheelToVScroll | Lines(12), MsgVScroll, 0, 0, true,
         SbLineDown, 12},
    };
    for (const Case& c : cases) {
        WheelScrollFacts f = Vertical(c.wheel, -120);
        f.kind = c.kind;
        f.keys = c.keys;
        f.overBar = c.overBar;
        f.targetIsSelf = c.self;
        Result r = Decide(f);
        EXPECT_EQ(WCV_SEND, r.verdict) << c.what;
        EXPECT_EQ(c.code, r.code) << c.what;
        EXPECT_EQ(c.repeat, r.repeat) << c.what;
    }
    // To the top for a turn away from the user.
    WheelScrollFacts f = Vertical(VScrollBarDetect | Lines(3), 120);
    f.overBar = DirVert;
    f.keys = MkShift | MkControl;
    EXPECT_EQ(SbTop, Decide(f).code);
}

// The page setting replaces both counts rather than adding to them: Lines(3) becomes Lines(15)
// with Columns(15), and WheelToVScroll is switched on, while the unrelated CursorKeyScroll bit
// survives. The key word keeps MkShift and gains 0x100.
TEST(WheelConvert, ScrollLockPages) {
    uint32_t key = MkShift;
    // Even a rule word without vertical conversion pages while Scroll Lock is on.
    uint32_t w =
        WheelApplyScrollLock(CursorKeyScroll | Lines(3), ScrollLockPage, true, false, &key);
    EXPECT_EQ(CursorKeyScroll | WheelToVScroll | Lines(15) | Columns(15), w);
    EXPECT_EQ(MkShift | 0x100u, key);
    EXPECT_TRUE(WheelWantsConversion(w));
    // A null key pointer is allowed, and a word of 0 still ends up paging.
    Result r =
        Decide(Vertical(WheelApplyScrollLock(0, ScrollLockPage, true, false, nullptr), -120));
    EXPECT_EQ(SbPageDown, r.code);

    key = 0;
    // Each of three conditions on its own stops the change: the left Win key held, Scroll Lock
    // off, or ScrollLockPage absent from the global word. The word comes back as it went in, and
    // the key word stays 0.
    EXPECT_EQ(Lines(3),
              WheelApplyScrollLock(Lines(3), ScrollLockPage, true, true, &key)); // left Win
    EXPECT_EQ(Lines(3), WheelApplyScrollLock(Lines(3), ScrollLockPage, false, false, &key));
    EXPECT_EQ(Lines(3), WheelApplyScrollLock(Lines(3), 0, true, false, &key));
    EXPECT_EQ(0u, key);
    // A count, PreciseScroll and CursorKeyScroll only shape a conversion; without a bit that asks
    // for one, such as WheelToVScroll, there is nothing to do.
    EXPECT_FALSE(WheelWantsConversion(Lines(3) | PreciseScroll | CursorKeyScroll));
}

// Turns 100 ms apart: the ramp, its reset after a pause, on a change of direction.
TEST(WheelConvert, PreciseRamp) {
    const uint32_t wheel = WheelToVScroll | Lines(5) | PreciseScroll;
    WheelPreciseState st = WheelPreciseInit;
    // The state is captured by reference and shared by the turns below, so each expected count
    // depends on the time and direction of the turn before it.
    auto turn = [&](uint32_t time, int32_t delta, uint32_t global) {
        WheelScrollFacts f = Vertical(wheel, delta);
        f.globalWheel = global;
        f.time = time;
        return Decide(f, &st).repeat;
    };
    const uint32_t g = Reset(3);
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < 6; ++i)
        got.push_back(turn(50000 + i * 100, -120, g));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 5}), got);
    // The last turn of the loop was at 50500, so 50801 lies 301 ms after it and the ramp starts
    // again at 1.
    EXPECT_EQ(1u, turn(50500 + 301, -120, g)); // a pause over the reset time
    EXPECT_EQ(2u, turn(50801 + 300, -120, g)); // exactly the reset time is not over it
    // This turn comes 99 ms after the one at 51101, well within the reset time, so only the
    // changed code can explain the restart.
    EXPECT_EQ(1u, turn(51200, 120, g));        // the other direction
    EXPECT_EQ(2u, turn(51300, 120, g));
    // The reset time comes from the global word; 0 there means no ramp.
    EXPECT_EQ(5u, turn(51400, 120, 0));
    EXPECT_EQ(5u, turn(51500, 120, 0));
    EXPECT_EQ(5u, st.lastCount);
    // Without PreciseScroll in the effective word the count stays.
    WheelScrollFacts f = Vertical(WheelToVScroll | Lines(5), -120);
    f.globalWheel = g;
    f.time = 51501;
    EXPECT_EQ(5u, Decide(f, &st).repeat);
}

// The tick count wraps at 2^32: from 0xFFFFFF00 to the wrap are 256 ms, plus 16 ms to 0x10, giving
// 272 ms, which is under the 300 ms limit. A signed or widened comparison would see a huge or
// negative pause and restart the ramp.
TEST(WheelConvert, PreciseRampAcrossTheTickWrap) {
    const uint32_t wheel = WheelToVScroll | Lines(5) | PreciseScroll | Reset(3);
    WheelPreciseState st = WheelPreciseInit;
    WheelScrollFacts f = Vertical(wheel, -120);
    f.time = 0xFFFFFF00u;
    EXPECT_EQ(1u, Decide(f, &st).repeat);
    f.time = 0x10; // 272 ms later
    EXPECT_EQ(2u, Decide(f, &st).repeat);
    EXPECT_EQ(0x10u, st.lastTime);
    EXPECT_EQ(SbLineDown, st.lastCode);
}

// Each turn asks for the bar first, so the decision runs twice per message. The counts 1, 2, 3, 3
// show that the ramp moves once per turn and stops at the three lines that replace the page.
TEST(WheelConvert, PreciseRampOnPages) {
    // At the top the page up becomes three lines, and those ramp like lines.
    const uint32_t wheel = WheelToVScroll | Lines(15) | PreciseScroll | Reset(5);
    WheelPreciseState st = WheelPreciseInit;
    WheelScrollFacts f = Vertical(wheel, 120);
    f.time = 1000;
    Result r = Decide(f, &st, true, 0, 0);
    EXPECT_EQ(SbLineUp, r.code);
    EXPECT_EQ(1u, r.repeat);
    f.time = 1100;
    EXPECT_EQ(2u, Decide(f, &st, true, 0, 0).repeat);
    f.time = 1200;
    EXPECT_EQ(3u, Decide(f, &st, true, 0, 0).repeat);
    f.time = 1300;
    EXPECT_EQ(3u, Decide(f, &st, true, 0, 0).repeat);
}

struct KeyResult {
    WheelConvertVerdict verdict;
    uint32_t vk;
    uint32_t repeat;
};

// CursorKeyScroll goes into the effective word but not into the global one, from which the ramp
// takes its reset time. Without a state from the caller a fresh one is used, so single cases stay
// independent; pass st to follow a ramp or partial notches over several calls.
KeyResult Keys(uint32_t wheel, bool vertical, int32_t delta, uint32_t keys = 0,
               uint32_t overBar = 0, WheelPreciseState* st = nullptr, uint32_t time = 10000,
               bool removing = true) {
    WheelPreciseState local = WheelPreciseInit;
    WheelKeyFacts f = {};
    f.wheel = wheel | CursorKeyScroll;
    f.globalWheel = wheel;
    f.keys = keys;
    f.delta = delta;
    f.vertical = vertical;
    f.overBar = overBar;
    f.removing = removing;
    f.time = time;
    WheelKeyPlan p;
    WheelConvertVerdict v = WheelKeyDecide(&f, st ? st : &local, &p);
    return {v, p.vk, p.repeat};
}

// No key pages sideways, so a horizontal page becomes six arrow presses. PreciseScroll doubles the
// columns: 3 become 6, while 8 would become 16, which counts as a page and so gives six again.
// None of these words has a reset time, so the full count comes on the first turn.
TEST(WheelConvert, CursorKeys) {
    struct Case {
        const char* what;
        uint32_t wheel;
        bool vertical;
        int32_t delta;
        uint32_t keys, overBar;
        uint32_t vk, repeat;
    } cases[] = {
        {"lines down", WheelToVScroll | Lines(3), true, -120, 0, 0, VkDown, 3},
        {"lines up", WheelToVScroll | Lines(3), true, 120, 0, 0, VkUp, 3},
        {"page down", WheelToVScroll | Lines(15), true, -120, 0, 0, VkNext, 1},
        {"page up", WheelToVScroll | Lines(15), true, 120, 0, 0, VkPrior, 1},
        {"Ctrl pages", CtrlPageScroll | Lines(3), true, -120, MkControl, 0, VkNext, 1},
        {"Ctrl without CtrlPageScroll", Lines(3), true, -120, MkControl, 0, VkDown, 3},
        {"over the bar: Shift+Ctrl to the top", VScrollBarDetect | Lines(3), true, 120,
         MkShift | MkControl, DirVert, VkHome, 1},
        {"over the bar: middle button to the end", VScrollBarDetect | Lines(3), true, -120,
         MkMButton, DirVert, VkEnd, 1},
        {"over the bar: Shift pages", VScrollBarDetect | Lines(3), true, -120, MkShift, DirVert,
         VkNext, 1},
        {"over the bar: plain lines", VScrollBarDetect | Lines(3), true, -120, 0, DirVert, VkDown,
         3},
        {"horizontal, away from the user", ShiftWheelToHScroll | Columns(4), false, 120, MkShift, 0,
         VkLeft, 4},
        {"horizontal, towards the user", ShiftWheelToHScroll | Columns(4), false, -120, MkShift, 0,
         VkRight, 4},
        {"horizontal page: six presses", ShiftWheelToHScroll | Columns(15), false, 120, MkShift, 0,
         VkLeft, 6},
        {"precise doubles the columns", Columns(3) | PreciseScroll, false, 120, 0, 0, VkLeft, 6},
        {"doubled to a page", Columns(8) | PreciseScroll, false, 120, 0, 0, VkLeft, 6},
    };
    for (const Case& c : cases) {
        KeyResult r = Keys(c.wheel, c.vertical, c.delta, c.keys, c.overBar);
        EXPECT_EQ(WCV_SEND, r.verdict) << c.what;
        EXPECT_EQ(c.vk, r.vk) << c.what;
        EXPECT_EQ(c.repeat, r.repeat) << c.what;
    }
}

// A message without a count is still swallowed on the key path, where the scroll path would leave
// it alone. It also sets lastCount back to 0 but keeps the old time.
TEST(WheelConvert, CursorKeysWithoutACount) {
    WheelPreciseState st = RampAt(3, 500, VkDown);
    KeyResult r = Keys(WheelToVScroll | Lines(0), true, -120, 0, 0, &st);
    EXPECT_EQ(WCV_NULL, r.verdict);
    EXPECT_EQ(0u, st.lastCount);
    EXPECT_EQ(500u, st.lastTime);
    // Precise scrolling does not turn "none" into a press.
    st = WheelPreciseInit;
    // Zero doubled is still zero, and the ramp must not lift it to its usual first step of 1.
    r = Keys(WheelToVScroll | Lines(0) | PreciseScroll | Reset(3), true, -120, 0, 0, &st);
    EXPECT_EQ(WCV_NULL, r.verdict);
    r = Keys(Columns(0) | PreciseScroll | Reset(3), false, -120, 0, 0, &st);
    EXPECT_EQ(WCV_NULL, r.verdict);
}

// Unlike a removed message without a count, a peeked one must not even clear lastCount: 3 and 500
// stay.
TEST(WheelConvert, CursorKeysPeekedConvertNothing) {
    WheelPreciseState st = RampAt(3, 500, VkDown);
    KeyResult r = Keys(WheelToVScroll | Lines(3), true, -120, 0, 0, &st, 10000, false);
    EXPECT_EQ(WCV_NULL, r.verdict);
    EXPECT_EQ(0u, r.repeat);
    EXPECT_EQ(3u, st.lastCount);
    EXPECT_EQ(500u, st.lastTime);
}

// The turns are 150 ms apart under a limit of 200 ms, so the count climbs to the 4 lines and stays
// there. lastCode holds the virtual key here, which is how a change of key is noticed.
TEST(WheelConvert, CursorKeysRamp) {
    const uint32_t wheel = WheelToVScroll | Lines(4) | PreciseScroll | Reset(2);
    WheelPreciseState st = WheelPreciseInit;
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < 5; ++i)
        got.push_back(Keys(wheel, true, -120, 0, 0, &st, 7000 + i * 150).repeat);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 4}), got);
    EXPECT_EQ(VkDown, st.lastCode);
    // 7800 is exactly 200 ms after the last turn at 7600 and thus not over the limit, so this
    // restart comes from the other key alone.
    EXPECT_EQ(1u, Keys(wheel, true, 120, 0, 0, &st, 7800).repeat); // other key
    EXPECT_EQ(1u, Keys(wheel, true, 120, 0, 0, &st, 8100).repeat); // 300 ms > 200 ms
}

// The scan code goes into bits 16 to 23, next to a repeat count of 1 and the extended-key bit
// 0x01000000: 0x50 gives 0x01500001. A key up adds the two top bits, 0xC0000000. With scan code 0
// the count and the extended bit remain.
TEST(WheelConvert, KeyMessageParameters) {
    EXPECT_EQ(0x01500001u, WheelKeyDownLParam(0x50)); // VK_DOWN's scan code
    EXPECT_EQ(0xC1500001u, WheelKeyUpLParam(0x50));
    EXPECT_EQ(0x01000001u, WheelKeyDownLParam(0));
}

// A result of 0 means no conversion. Shift selects the horizontal kind and needs
// ShiftWheelToHScroll, the plain wheel needs WheelToVScroll, Ctrl is tolerated only with
// CtrlPageScroll, and a held mouse button rules out both kinds.
TEST(WheelConvert, ScrollKindByModifiers) {
    struct Case {
        uint32_t wheel, keys, kind;
    } cases[] = {
        {WheelToVScroll, 0, MsgVScroll},
        {WheelToVScroll, MkControl, 0},
        {WheelToVScroll | CtrlPageScroll, MkControl, MsgVScroll},
        {WheelToVScroll, MkLButton, 0},
        {WheelToVScroll, MkShift, 0},
        {ShiftWheelToHScroll, MkShift, MsgHScroll},
        {ShiftWheelToHScroll | CtrlPageScroll, MkShift | MkControl, MsgHScroll},
        {ShiftWheelToHScroll, MkShift | MkControl, 0},
        {ShiftWheelToHScroll, 0, 0},
        {WheelToVScroll | ShiftWheelToHScroll, MkShift | MkRButton, 0},
        {0x0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, WheelScrollKindForKeys(c.wheel, c.keys)) << c.wheel << " " << c.keys;
}

// With right at 500 and a width of 17 the bar strip covers x from 483 to 499, so 482 and 500 both
// miss it. The direction and the bar under the point are reported separately: on the bottom edge a
// plain wheel with WheelToVScroll still goes vertically while overBar says horizontal.
TEST(WheelConvert, CursorKeyDirection) {
    const KRect rc = {100, 100, 500, 400}; // cx 17, cy 17
    struct Case {
        const char* what;
        uint32_t wheel, keys;
        int32_t x, y;
        uint32_t dir, overBar;
    } cases[] = {
        {"plain wheel", WheelToVScroll, 0, 300, 200, DirVert, 0},
        {"Shift", ShiftWheelToHScroll, MkShift, 300, 200, DirHorz, 0},
        {"Shift without the bit", WheelToVScroll, MkShift, 300, 200, 0, 0},
        {"over the right edge", VScrollBarDetect, MkShift, 490, 200, DirVert, DirVert},
        {"right edge starts at right - cx", VScrollBarDetect, 0, 483, 200, DirVert, DirVert},
        {"left of the right edge", VScrollBarDetect, 0, 482, 200, 0, 0},
        {"right is outside", VScrollBarDetect, 0, 500, 200, 0, 0},
        {"over the bottom edge", HScrollBarDetect, MkShift, 300, 390, DirHorz, DirHorz},
        {"bottom edge, plain wheel converts vertically", WheelToVScroll | HScrollBarDetect, 0, 300,
         390, DirVert, DirHorz},
        {"swapped by the search bit", WheelToVScroll | ScrollBarSearch, 0, 300, 200, DirHorz, 0},
        {"Ctrl ignored with CtrlPageScroll", WheelToVScroll | CtrlPageScroll, MkControl, 300, 200,
         DirVert, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that is no direction, so a call that forgot to write the out parameter
        // would be noticed.
        uint32_t v = 99;
        EXPECT_EQ(c.dir, WheelKeyDirection(c.wheel, c.keys, &rc, c.x, c.y, 17, 17, &v)) << c.what;
        EXPECT_EQ(c.overBar, v) << c.what;
    }
}

// Bit 0 of the style makes the bar vertical, and a wanted value of 0 accepts either direction.
// Class names match regardless of case but at full length, so one letter more or less fails. Size
// boxes and grips give 0 even with the vertical bit set, as in 0x11.
TEST(WheelConvert, ScrollBarClasses) {
    struct Case {
        const char16_t* cls;
        uint32_t style, wanted, dir;
    } cases[] = {
        {u"ScrollBar", 0, 0, DirHorz},
        {u"scrollbar", 1, 0, DirVert},
        {u"TScrollBar", 1, DirVert, DirVert},
        {u"TScrollBar", 1, DirHorz, 0},
        {u"ScrollBar2", 1, 0, 0},
        {u"ScrollBa", 1, 0, 0},
        {u"ScrollBar", 0x8, 0, 0},  // size box
        {u"ScrollBar", 0x11, 0, 0}, // size grip
        {u"WindowsForms10.SCROLLBAR.app.0.141b42a_r9_ad1", 1, 0, DirVert},
        {u"windowsforms10.scrollbar.APP.0", 0, DirHorz | DirVert, DirHorz},
        {u"WindowsForms10.SCROLLBAR.app", 1, 0, 0}, // the prefix alone is not enough
        {u"NUIScrollbar", 1, 0, 0},
    };
    for (const Case& c : cases) {
        std::u16string s(c.cls);
        EXPECT_EQ(c.dir, WheelScrollBarCtlDir(reinterpret_cast<const WChar*>(s.data()),
                                              static_cast<int>(s.size()), c.style, c.wanted))
            << std::string(s.begin(), s.end());
    }
    std::u16string nui(u"nuiscrollbar");
    EXPECT_EQ(DirVert, WheelNuiScrollBarDir(reinterpret_cast<const WChar*>(nui.data()), 12, 1, 0));
    // Passing 11 instead of 12 cuts off the last letter, which shows that the length decides and
    // not the terminator in the string.
    EXPECT_EQ(0u, WheelNuiScrollBarDir(reinterpret_cast<const WChar*>(nui.data()), 11, 1, 0));
    std::u16string sb(u"ScrollBar");
    EXPECT_EQ(0u, WheelNuiScrollBarDir(reinterpret_cast<const WChar*>(sb.data()), 9, 1, 0));
}

// The window is widened by the bar thickness to the right or downwards: 300 plus 17 reaches 317,
// so a bar starting at 300 is taken and one starting at 317 is not. The left and top sides are not
// widened, so a bar ending at 100 there merely touches and is refused.
TEST(WheelConvert, ScrollBarNearTheWindow) {
    const KRect ref = {100, 100, 300, 300}; // the message window; bars are 17 thick
    struct Case {
        const char* what;
        KRect bar;
        bool vert;
        uint32_t dir;
        bool take;
    } cases[] = {
        {"vertical bar beside the right edge", {300, 100, 317, 300}, true, DirVert, true},
        {"vertical bar inside the right edge", {283, 100, 300, 300}, true, DirVert, true},
        {"vertical bar just past the widening", {317, 100, 334, 300}, true, DirVert, false},
        {"vertical bar at the left edge", {83, 100, 100, 300}, true, DirVert, false},
        {"vertical bar above", {283, 50, 300, 100}, true, DirVert, false},
        {"horizontal bar below", {100, 300, 300, 317}, false, DirHorz, true},
        {"horizontal bar in the lower strip", {100, 266, 300, 283}, false, DirHorz, true},
        {"horizontal bar past the widening", {100, 317, 300, 334}, false, DirHorz, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.take, WheelBarNearTake(&c.bar, c.vert, &ref, c.dir, 200, 200, 17, 17, nullptr))
            << c.what;
    // Without the metrics the reference window is used as it is.
    const KRect beside = {300, 100, 317, 300};
    EXPECT_FALSE(WheelBarNearTake(&beside, true, &ref, DirVert, 200, 200, 0, 0, nullptr));

    // Two candidates: the one level with the point wins.
    const KRect upper = {300, 100, 317, 190}, lower = {300, 190, 317, 300};
    // For vertical bars the y of the point decides: 250 lies in 190 to 300 and not in 100 to 190,
    // so the lower bar replaces the upper one but not the reverse. For horizontal bars x plays
    // that part.
    EXPECT_TRUE(WheelBarNearTake(&lower, true, &ref, DirVert, 200, 250, 17, 17, &upper));
    EXPECT_FALSE(WheelBarNearTake(&upper, true, &ref, DirVert, 200, 250, 17, 17, &lower));
    // On the shared edge the held one stays.
    EXPECT_FALSE(WheelBarNearTake(&lower, true, &ref, DirVert, 200, 190, 17, 17, &upper));
    const KRect left = {100, 300, 190, 317}, right = {190, 300, 300, 317};
    EXPECT_TRUE(WheelBarNearTake(&right, false, &ref, DirHorz, 250, 200, 17, 17, &left));
    EXPECT_FALSE(WheelBarNearTake(&left, false, &ref, DirHorz, 250, 200, 17, 17, &right));

    // The far edges of the coordinate range do not overflow.
    const KRect huge = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_TRUE(WheelBarNearTake(&huge, true, &huge, DirVert, 0, 0, INT32_MAX, INT32_MAX, nullptr));
    EXPECT_TRUE(
        WheelBarNearTake(&huge, false, &huge, DirHorz, 0, 0, INT32_MAX, INT32_MAX, nullptr));
}

// Four deltas of 30 scroll as one notch; the first three only swallow the message.
TEST(WheelNotches, QuarterDeltasScrollAsOneNotch) {
    WheelPreciseState st = WheelPreciseInit;
    std::vector<Result> got;
    for (uint32_t i = 0; i < 4; ++i) {
        WheelScrollFacts f = Vertical(WheelToVScroll | Lines(3), -30);
        f.time = 5000 + i * 10;
        got.push_back(Decide(f, &st));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WCV_NULL, got[i].verdict) << i;
        EXPECT_EQ(0u, got[i].repeat) << i;
    }
    EXPECT_EQ(WCV_SEND, got[3].verdict);
    EXPECT_EQ(SbLineDown, got[3].code);
    EXPECT_EQ(3u, got[3].repeat);
}

// The lines are counted per notch, so 240 with 3 lines gives 6. With the ramp the notches inside
// one message climb as separate turns would: three of them give 1 + 2 + 3 = 6, not 3 times 5.
TEST(WheelNotches, SeveralNotchesInOneMessage) {
    struct Case {
        const char* what;
        uint32_t wheel;
        int32_t delta;
        uint32_t code, repeat;
    } const cases[] = {
        {"240 is two notches of lines", WheelToVScroll | Lines(3), -240, SbLineDown, 6},
        {"-360 three notches up", WheelToVScroll | Lines(2), 360, SbLineUp, 6},
        {"two pages", WheelToVScroll | Lines(15), -240, SbPageDown, 2},
        {"the ramp climbs per notch", WheelToVScroll | Lines(5) | PreciseScroll | Reset(3), -360,
         SbLineDown, 1 + 2 + 3},
    };
    for (const Case& c : cases) {
        WheelPreciseState st = WheelPreciseInit;
        Result r = Decide(Vertical(c.wheel, c.delta), &st);
        EXPECT_EQ(WCV_SEND, r.verdict) << c.what;
        EXPECT_EQ(c.code, r.code) << c.what;
        EXPECT_EQ(c.repeat, r.repeat) << c.what;
    }
}

// A peeked message and a disabled target add nothing; asking for the bar adds once.
TEST(WheelNotches, OnlyTheRemovedMessageAddsItsDelta) {
    WheelPreciseState st = WheelPreciseInit;
    WheelScrollFacts f = Vertical(WheelToVScroll | Lines(15), 60);
    f.removing = false;
    EXPECT_EQ(WCV_NULL, Decide(f, &st).verdict);
    f.removing = true;
    f.targetEnabled = false;
    EXPECT_EQ(WCV_NULL, Decide(f, &st).verdict);
    EXPECT_EQ(0, st.notch.rest);
    f.targetEnabled = true;
    EXPECT_EQ(WCV_NULL, Decide(f, &st).verdict);
    EXPECT_EQ(60, st.notch.rest);
    // The page up reads the bar: the same message comes back and completes one notch only.
    WheelScrollPlan p;
    // The stored 60 and the new 60 make a full notch, so a bar read is needed, yet the rest must
    // still be 60 afterwards. If this call added the delta already, the repeated one would start
    // from the wrong sum.
    EXPECT_EQ(WCV_NEED_BAR, WheelScrollDecide(&f, &st, &p));
    EXPECT_EQ(60, st.notch.rest);
    Result r = Decide(f, &st);
    EXPECT_EQ(WCV_SEND, r.verdict);
    EXPECT_EQ(SbPageUp, r.code);
    EXPECT_EQ(1u, r.repeat);
    EXPECT_EQ(0, st.notch.rest);
}

// Eight deltas of 30 make two notches, so the three presses come on the fourth and the eighth
// message and the rest is 0 again. The following -240 is therefore exactly two notches, each a
// horizontal page of six presses, 12 in total.
TEST(WheelNotches, CursorKeys) {
    WheelPreciseState st = WheelPreciseInit;
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < 8; ++i)
        got.push_back(Keys(WheelToVScroll | Lines(3), true, 30, 0, 0, &st, 9000 + i * 10).repeat);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 3, 0, 0, 0, 3}), got);
    EXPECT_EQ(VkUp, st.lastCode);
    KeyResult r = Keys(ShiftWheelToHScroll | Columns(15), false, -240, MkShift, 0, &st, 9100);
    EXPECT_EQ(VkRight, r.vk);
    EXPECT_EQ(12u, r.repeat);
    // A peeked quarter adds nothing.
    st = WheelPreciseInit;
    // The return value is of no interest here; what counts is that the rest in the state stays at
    // 0.
    Keys(WheelToVScroll | Lines(3), true, 30, 0, 0, &st, 9200, false);
    EXPECT_EQ(0, st.notch.rest);
}

// The rests of a notch add up per direction: half a vertical notch and half a horizontal one
// are no notch at all, and each completes only with its own second half.
TEST(WheelNotches, CursorKeyHalvesOfTheTwoDirectionsStayApart) {
    const uint32_t word = WheelToVScroll | ShiftWheelToHScroll | Lines(3) | Columns(3);
    WheelPreciseState st = WheelPreciseInit;
    EXPECT_EQ(0u, Keys(word, true, 60, 0, 0, &st, 9000).repeat) << "half a vertical notch";
    // A single sum for both directions would reach 60 + 60 = 120 here and press an arrow three
    // times for a notch that was never turned.
    KeyResult r = Keys(word, false, 60, MkShift, 0, &st, 9010);
    EXPECT_EQ(WCV_NULL, r.verdict) << "half a horizontal notch after it";
    EXPECT_EQ(0u, r.repeat);
    r = Keys(word, false, 60, MkShift, 0, &st, 9020);
    EXPECT_EQ(WCV_SEND, r.verdict) << "the second horizontal half";
    EXPECT_EQ(VkLeft, r.vk);
    EXPECT_EQ(3u, r.repeat);
}

// The limit is 2 pixels on each axis, so offsets of 2 and -2 are near while 3 on one axis is
// enough to miss. INT32_MIN and INT32_MAX differ by 2^32 - 1, which would wrap to -1 in 32 bits
// and pass as near.
TEST(WheelConvert, CachedDecisionNearThePoint) {
    EXPECT_TRUE(WheelCacheNear(100, 100, 102, 98));
    EXPECT_FALSE(WheelCacheNear(100, 100, 103, 100));
    EXPECT_FALSE(WheelCacheNear(100, 100, 100, 97));
    EXPECT_FALSE(WheelCacheNear(INT32_MIN, 0, INT32_MAX, 0));
}

} // namespace
