/*
 * Feeds sequences of wheel messages with made-up windows and times through WheelTakeNotches,
 * checking the notches returned and, at chosen points, the rest left in the record.
 */
#include "common/wheel_notch.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t MsgHScroll = 0x0114;
constexpr uint32_t MsgVScroll = 0x0115;
// Puts the value in the top byte, where it is read back in units of 100 ms: Reset(3) is a 300 ms
// pause.
constexpr uint32_t Reset(uint32_t tenths) {
    return tenths << 24;
}

// The handles are only compared, never used as windows, so small numbers will do.
KWnd Wnd(uintptr_t n) {
    return reinterpret_cast<KWnd>(n);
}

// High-resolution wheels: the deltas of one target, kind and direction add up to notches.
TEST(WheelNotches, DeltasAddUpToWholeNotches) {
    // Rows with an empty name continue the one before: -100 and -50 make -150, one notch and -30
    // left. In the last row -30 - 32768 = -32798 is 273 notches, cut to 8, with -38 left.
    struct Step {
        const char* what;
        uintptr_t target;
        uint32_t kind;
        int32_t delta;
        uint32_t time;
        uint32_t notches;
        int32_t rest;
    } const steps[] = {
        {"a quarter", 1, MsgVScroll, -30, 1000, 0, -30},
        {"a half", 1, MsgVScroll, -30, 1010, 0, -60},
        {"three quarters", 1, MsgVScroll, -30, 1020, 0, -90},
        {"the fourth completes a notch", 1, MsgVScroll, -30, 1030, 1, 0},
        {"uneven deltas keep the rest", 1, MsgVScroll, -100, 1040, 0, -100},
        {"", 1, MsgVScroll, -50, 1050, 1, -30},
        {"a whole notch leaves the rest alone", 1, MsgVScroll, -120, 1060, 1, -30},
        {"two notches at once", 1, MsgVScroll, -240, 1070, 2, -30},
        {"the other direction drops the rest", 1, MsgVScroll, 100, 1080, 0, 100},
        {"", 1, MsgVScroll, 20, 1090, 1, 0},
        {"", 1, MsgVScroll, 90, 1100, 0, 90},
        {"another window drops it", 2, MsgVScroll, 90, 1110, 0, 90},
        {"another kind drops it", 2, MsgHScroll, 90, 1120, 0, 90},
        {"within the pause", 2, MsgHScroll, 30, 1120 + WheelNotchPauseMs, 1, 0},
        {"", 2, MsgHScroll, 90, 3000, 0, 90},
        {"a pause over it drops the rest", 2, MsgHScroll, 90, 3001 + WheelNotchPauseMs, 0, 90},
        {"the delta is the signed 16-bit high word", 2, MsgHScroll, 0x10000 - 30, 4100, 0, -30},
        {"no more than the bound at once", 2, MsgHScroll, -32768, 4110, WheelMaxNotches, -38},
    };
    // One record runs through every step, so a row's result depends on the rows above it and their
    // order matters.
    WheelNotchRest r = {};
    for (const Step& s : steps) {
        EXPECT_EQ(s.notches, WheelTakeNotches(&r, Wnd(s.target), s.kind, s.delta, s.time, 0))
            << s.what;
        EXPECT_EQ(s.rest, r.rest) << s.what;
    }
}

TEST(WheelNotches, ThePauseIsTheResetTimeOfPreciseScrolling) {
    WheelNotchRest r = {};
    EXPECT_EQ(0u, WheelTakeNotches(&r, Wnd(1), MsgVScroll, 60, 1000, Reset(3)));
    // Exactly 300 ms later still counts, so 60 + 60 completes a notch; the 301 ms gap below drops
    // the first 60.
    EXPECT_EQ(1u, WheelTakeNotches(&r, Wnd(1), MsgVScroll, 60, 1300, Reset(3)));
    EXPECT_EQ(0u, WheelTakeNotches(&r, Wnd(1), MsgVScroll, 60, 2000, Reset(3)));
    EXPECT_EQ(0u, WheelTakeNotches(&r, Wnd(1), MsgVScroll, 60, 2301, Reset(3)));
    EXPECT_EQ(60, r.rest);
    // Across the wrap of the tick count.
    r = {};
    EXPECT_EQ(0u, WheelTakeNotches(&r, Wnd(1), MsgVScroll, 60, 0xFFFFFFF0u, 0));
    // 0x10 - 0xFFFFFFF0 wraps to 32 ms, well within the default pause.
    EXPECT_EQ(1u, WheelTakeNotches(&r, Wnd(1), MsgVScroll, 60, 0x10, 0));
}

} // namespace
