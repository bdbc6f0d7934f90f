/*
 * Checks the roll and translucency decisions on made-up facts, with no real window involved. The
 * roll tests walk tables of facts, stored heights and limits, each row with the result it must
 * give. The translucency tests call AlphaWheelStep both on single rows and in a chain, where the
 * Window struct carries the property from one step to the next.
 */
#include "hook/roll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/config.h"
#include "hook/wheel_flags.h"

namespace {

// Puts the tenths where FirstAlpha reads its field, from bit 24 up, so they can be combined with
// other flags.
constexpr uint32_t Alpha(uint32_t tenths) {
    return tenths << 24;
}

// A window that is neither minimized nor maximized, with no click point and a caption strip 27
// deep; the tests change single facts from here.
RollFacts Normal(int32_t top, int32_t bottom, int32_t m = 30) {
    RollFacts f = {};
    f.minTrackY = m;
    f.top = top;
    f.bottom = bottom;
    f.cyMin = 27;
    return f;
}

TEST(Roll, Decisions) {
    struct Case {
        const char* what;
        RollFacts f;
        RollAction action;
        int32_t keep;
    };
    // The strip reaches from the top at 100 down to 100 + 27, so 127 is the last row that rolls
    // and 128 the first that does not.
    RollFacts click = Normal(100, 400);
    click.hasPoint = true;
    click.pointY = 127;
    RollFacts below = click;
    below.pointY = 128;
    // The rectangle is 740 high but the height to keep must be 300, the one the window has when it
    // is no longer maximized.
    RollFacts maxed = Normal(0, 740);
    maxed.maximized = true;
    maxed.normalHeight = 300;
    // The 740 of the rectangle passes the first height test; only the later one, 30 against a
    // minimum of 30, refuses.
    RollFacts maxedSmallNormal = maxed;
    maxedSmallNormal.normalHeight = 30;
    // The rectangle is just 30 high and would be refused on its own, so this case rolls only if
    // the normal height of 300 is used instead.
    RollFacts mini = Normal(-32000, -31970);
    mini.minimized = true;
    mini.normalHeight = 300;
    // Half of 59 rounds down to 29, one short of the minimum of 30.
    RollFacts miniLow = mini;
    miniLow.normalHeight = 59;
    const Case cases[] = {
        {"plain window", Normal(100, 400), ROLL_MOVE, 300},
        {"exactly twice the minimum", Normal(100, 160), ROLL_MOVE, 60},
        {"less than twice the minimum", Normal(100, 159), ROLL_NONE, 0},
        {"click on the caption strip", click, ROLL_MOVE, 300},
        {"click below the strip", below, ROLL_NONE, 0},
        {"maximized keeps its normal height", maxed, ROLL_MOVE, 300},
        {"maximized with a normal height at the minimum", maxedSmallNormal, ROLL_NONE, 0},
        {"minimized rolls its placement", mini, ROLL_PLACEMENT, 300},
        {"minimized with a low placement", miniLow, ROLL_NONE, 0},
        {"no minimum", Normal(100, 400, 0), ROLL_NONE, 0},
        {"inverted rectangle", Normal(400, 100), ROLL_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RollPlan p = RollDecide(c.f);
        EXPECT_EQ(p.action, c.action);
        EXPECT_EQ(p.keep, c.keep);
        // A refused roll must leave the height at 0 as well, not just the action.
        EXPECT_EQ(p.height, c.action == ROLL_NONE ? 0 : c.f.minTrackY);
    }
}

TEST(Roll, UnrollHeightIsCheckedAgainstTheWindowsLimits) {
    // The work area (740) is lower than the maximum track height (1000), so 741 and 900 are
    // refused by the work area alone.
    const RollLimits limits = {true, 30, 1000, 740};
    const RollLimits unknown = {false, 0, 0, 0};
    struct Case {
        const char* what;
        intptr_t stored;
        bool minimized, maximized;
        RollLimits limits;
        int32_t want;
    };
    // The row above the maximum track has its own limits with a work height of 0, which switches
    // the work area check off and leaves the track limit to refuse 1001.
    const Case cases[] = {
        {"the stored height", 300, false, false, limits, 300},
        {"the minimum itself", 30, false, false, limits, 30},
        {"below the minimum", 29, false, false, limits, 0},
        {"above the maximum track", 1001, false, false, {true, 30, 600, 0}, 0},
        {"above the work area", 741, false, false, limits, 0},
        {"work area itself", 740, false, false, limits, 740},
        {"not rolled", 0, false, false, limits, 0},
        {"negative", -5, false, false, limits, 0},
        {"huge", intptr_t(INT32_MAX) + 1, false, false, unknown, 0},
        {"limits unknown", 5000, false, false, unknown, 5000},
        {"maximized gets the maximized height", 5, false, true, limits, 760},
        {"minimized is checked too", 900, true, false, limits, 0},
        {"minimized", 300, true, false, limits, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The maximized height passed in, 760, is above the work area of 740, so the maximized row
        // also shows that this height skips the limits.
        EXPECT_EQ(UnrollHeight(c.stored, c.minimized, c.maximized, 760, c.limits), c.want);
    }
}

TEST(WheelTranslucency, FirstAlpha) {
    // The low byte of 25 per tenth, kept within 25 ... 225.
    const uint32_t want[16] = {25,  25,  50,  75, 100, 125, 150, 175,
                               200, 225, 225, 25, 44,  69,  94,  119};
    // Tenths of 10 give 250, capped at 225; 11 gives 275, wrapped to 19 and raised to 25; 15 gives
    // 375, wrapped to 119. The extra WheelAlpha flag must not change the result.
    for (uint32_t t = 0; t < 16; ++t)
        EXPECT_EQ(FirstAlpha(Alpha(t) | WheelAlpha), want[t]) << "tenths " << t;
}

// Steps as the hook takes them: the property as the last plan left it.
struct Window {
    bool has = false;
    intptr_t alpha = 0;
    // A plan that keeps things as they are falls through both branches and leaves the property
    // alone.
    void Apply(const AlphaPlan& p) {
        if (p.action == ALPHA_SET) {
            has = true;
            alpha = p.alpha;
        } else if (p.action == ALPHA_CLEAR) {
            has = false;
            alpha = 0;
        }
    }
};

TEST(WheelTranslucency, StepsTowardsAndAwayFromTheUser) {
    Window w;
    const uint32_t flag = WheelAlpha | Alpha(5);
    std::vector<intptr_t> seen;
    // The first step finds no property and starts at 5 * 25 = 125; the later ones subtract 25
    // until the floor of 25 holds.
    for (int i = 0; i < 6; ++i) {
        w.Apply(AlphaWheelStep(w.has, w.alpha, -120, 0, false, flag));
        seen.push_back(w.alpha);
    }
    EXPECT_EQ(seen, (std::vector<intptr_t>{125, 100, 75, 50, 25, 25}));

    w = Window{true, 125};
    seen.clear();
    for (int i = 0; i < 5; ++i) {
        w.Apply(AlphaWheelStep(w.has, w.alpha, 120, 0, false, flag));
        // -1 stands for a removed property, which no alpha in the list can be mistaken for.
        seen.push_back(w.has ? w.alpha : -1);
    }
    EXPECT_EQ(seen, (std::vector<intptr_t>{150, 175, 200, 225, -1})) << "past 225: opaque";
}

TEST(WheelTranslucency, Cases) {
    const uint32_t flag = WheelAlpha | Alpha(5);
    struct Case {
        const char* what;
        bool has;
        intptr_t stored;
        int32_t delta;
        uint32_t keys;
        bool layered;
        AlphaAction action;
        uint32_t alpha;
    };
    // A stored 1 << 20 counts as 255, so a step either way (280 or 230) is still above 225 and
    // clears. A stored -7 counts as 0, so both directions end at 25: -25 is raised to it and 0 +
    // 25 reaches it.
    const Case cases[] = {
        {"away from the user over an opaque window", false, 0, 120, 0, false, ALPHA_KEEP, 0},
        {"towards the user with Shift", false, 0, -120, MkShift, false, ALPHA_KEEP, 0},
        {"towards the user with Ctrl", false, 0, -120, MkControl, false, ALPHA_KEEP, 0},
        {"a window its program made layered", false, 0, -120, 0, true, ALPHA_KEEP, 0},
        {"Shift makes it opaque", true, 100, -120, MkShift, true, ALPHA_CLEAR, 0},
        {"Ctrl steps as usual", true, 100, -120, MkControl, true, ALPHA_SET, 75},
        {"a zero delta on a translucent window", true, 100, 0, 0, true, ALPHA_CLEAR, 0},
        {"a stored value off the scale, away", true, 1 << 20, 120, 0, true, ALPHA_CLEAR, 0},
        {"a stored value off the scale, towards", true, 1 << 20, -120, 0, true, ALPHA_CLEAR, 0},
        {"a negative stored value", true, -7, -120, 0, true, ALPHA_SET, 25},
        {"a negative stored value, away", true, -7, 120, 0, true, ALPHA_SET, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlphaPlan p = AlphaWheelStep(c.has, c.stored, c.delta, c.keys, c.layered, flag);
        EXPECT_EQ(p.action, c.action);
        EXPECT_EQ(p.alpha, c.alpha);
    }
}

TEST(WheelTranslucency, MiddleClickToggle) {
    // WheelAlpha is left out here, since the toggle reads only the InitialAlpha field.
    const uint32_t flag = Alpha(5);
    EXPECT_EQ(AlphaToggle(false, false, flag).action, ALPHA_SET);
    EXPECT_EQ(AlphaToggle(false, false, flag).alpha, 125u);
    EXPECT_EQ(AlphaToggle(true, true, flag).action, ALPHA_CLEAR);
    EXPECT_EQ(AlphaToggle(false, true, flag).action, ALPHA_KEEP) << "layered by its own program";
}

} // namespace
