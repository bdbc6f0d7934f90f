/*
 * Checks the wheel and middle-click decisions on made-up facts, with no window or mouse involved.
 * The tables pair an input with the expected answer and name the failing row where they can. In
 * the notch test one rest is carried from turn to turn, so the order of its rows matters. The
 * place test ties two functions together: what WheelReportNeeds does not ask for must not change
 * the result of WheelVolumeStep.
 */
#include "main/wheel_actions.h"

#include <gtest/gtest.h>

#include "common/config.h"

namespace {

// Flags with the volume area alone set; the desktop option stays off, so these cases reach the
// area switch.
uint32_t Area(uint32_t area) {
    return WithFlagField(0, VolumeArea, area);
}

TEST(WheelVolume, WhereAndByHowMuch) {
    struct Case {
        const char* name;
        uint32_t mainFlag;
        int volStep;
        unsigned keys;
        int delta;
        bool desktop, taskbar, tray, nearIcon, inTaskbar;
        // The signed result expected: it follows the direction of delta and the sign of volStep,
        // and 0 means the turn is not the volume's.
        int step;
    };
    const uint32_t desk = DesktopVolume;
    // The modifier swaps between a fine and a coarse step: 1 becomes 5, while 5 and 10 become 1.
    // Over the desktop Shift is needed just to set the volume, so Ctrl is what swaps there; over
    // an area either key swaps.
    const Case cases[] = {
        {"desktop Shift, step 1", desk, 1, kKeyShift, 120, true, false, false, false, false, 1},
        {"desktop Shift+Ctrl, step 1", desk, 1, kKeyShift | kKeyCtrl, 120, true, false, false,
         false, false, 5},
        {"desktop Shift, step 10", desk, 10, kKeyShift, 120, true, false, false, false, false, 10},
        {"desktop Shift+Ctrl, step 10", desk, 10, kKeyShift | kKeyCtrl, 120, true, false, false,
         false, false, 1},
        {"desktop backward", desk, 10, kKeyShift, -120, true, false, false, false, false, -10},
        {"desktop without Shift", desk, 10, 0, 120, true, false, false, false, false, 0},
        {"desktop option off", 0, 10, kKeyShift, 120, true, false, false, false, false, 0},
        {"taskbar", Area(VolumeAreaTaskbar), 5, 0, 120, false, true, false, false, false, 5},
        {"taskbar, step -5 forward lowers", Area(VolumeAreaTaskbar), -5, 0, 120, false, true, false,
         false, false, -5},
        {"taskbar Shift, step 1", Area(VolumeAreaTaskbar), 1, kKeyShift, -120, false, true, false,
         false, false, -5},
        {"taskbar Ctrl, step 5", Area(VolumeAreaTaskbar), 5, kKeyCtrl, 120, false, true, false,
         false, false, 1},
        {"taskbar area, over the tray", Area(VolumeAreaTray), 5, 0, 120, false, true, false, false,
         false, 0},
        {"notification area", Area(VolumeAreaTray), 5, 0, 120, false, true, true, false, false, 5},
        {"icon", Area(VolumeAreaIcon), 5, 0, 120, false, true, true, true, true, 5},
        {"icon point, not over the taskbar", Area(VolumeAreaIcon), 5, 0, 120, false, false, false,
         true, false, 0},
        {"icon area, away from the icon", Area(VolumeAreaIcon), 5, 0, 120, false, true, true, false,
         true, 0},
        {"no area", Area(VolumeAreaNone), 5, 0, 120, false, true, true, true, true, 0},
        {"desktop Shift wins over the area", desk | Area(VolumeAreaTaskbar), 10,
         kKeyShift | kKeyCtrl, 120, true, true, false, false, false, 1},
    };
    for (const Case& c : cases) {
        // Filled by position, so the order must follow the fields of WheelVolumeFacts. The last
        // five are all bool, and two of them exchanged would still compile.
        WheelVolumeFacts f = {c.mainFlag, c.volStep, c.keys,     c.delta,    c.desktop,
                              c.taskbar,  c.tray,    c.nearIcon, c.inTaskbar};
        EXPECT_EQ(WheelVolumeStep(f), c.step) << c.name;
    }
}

// A high-resolution wheel over the taskbar: eight deltas of 15 travel as far as one notch and
// step the volume once, as one report of 120 does at once; half a notch steps nothing.
TEST(WheelVolume, StepsOncePerWholeNotch) {
    struct Turn {
        const char* what;
        int delta;
        uint32_t time;
        bool overTaskbar;
        bool volume;
        int step;
    };
    // Rows depend on those before them. Four turns of -15 leave -60; the next -120 makes -180,
    // which gives one notch back and keeps -60, and the following -60 completes another. Near the
    // end, 60 is dropped because the next turn comes one millisecond past the pause limit; the
    // last two turns are 1 ms apart and add up to 120.
    const Turn turns[] = {
        {"one notch", 120, 1000, true, true, 5},
        {"an eighth", 15, 1100, true, true, 0},
        {"", 15, 1110, true, true, 0},
        {"", 15, 1120, true, true, 0},
        {"", 15, 1130, true, true, 0},
        {"", 15, 1140, true, true, 0},
        {"", 15, 1150, true, true, 0},
        {"", 15, 1160, true, true, 0},
        {"the eighth eighth completes the notch", 15, 1170, true, true, 5},
        {"half a notch back", -15, 1180, true, true, 0},
        {"", -15, 1190, true, true, 0},
        {"", -15, 1200, true, true, 0},
        {"", -15, 1210, true, true, 0},
        {"a whole notch back keeps the half", -120, 1220, true, true, -5},
        {"", -60, 1230, true, true, -5},
        {"elsewhere: not the volume's", -60, 1240, false, false, 0},
        {"a pause drops the rest", 60, 1250, true, true, 0},
        {"", 60, 1250 + WheelNotchPauseMs + 1, true, true, 0},
        {"", 60, 1250 + WheelNotchPauseMs + 2, true, true, 5},
    };
    // Declared outside the loop so that parts of a notch survive from one turn to the next; a
    // fresh rest per row would never let the eighths add up.
    WheelNotchRest rest = {};
    for (const Turn& t : turns) {
        WheelVolumeFacts f = {Area(VolumeAreaTaskbar), 5,     0,     t.delta, false,
                              t.overTaskbar,           false, false, false};
        // The volume flag is checked apart from the step: a turn of an eighth of a notch belongs
        // to the volume although it changes nothing yet, and the caller must not pass it on to the
        // frame actions.
        const WheelVolumeTurn got = WheelVolumeNotches(&rest, f, t.time, 0);
        EXPECT_EQ(got.volume, t.volume) << t.what << " at " << t.time;
        EXPECT_EQ(got.step, t.step) << t.what << " at " << t.time;
    }
}

TEST(WheelFrame, CaptionButtonsAndBordersTakeTheWindow) {
    // The range runs past both ends, into negative codes too, so the gaps at 4 to 7 and at 19 are
    // checked as well as the accepted codes.
    for (int ht = -2; ht <= 25; ++ht) {
        bool want = ht == 2 || ht == 3 || (ht >= 8 && ht <= 18) || ht == 20;
        EXPECT_EQ(IsWheelFrameHit(ht), want) << ht;
    }
    struct Case {
        int ht;
        NcMiddleAction action;
    };
    // 10 and 18 are the two ends of the range that shares one action; 19 and 21 sit on either side
    // of the close box and must do nothing.
    const Case cases[] = {{1, NcNothing},     {2, NcEndAlpha}, {3, NcClickThrough},
                          {8, NcRaiseOrSink}, {9, NcSinkOne},  {10, NcEndAlpha},
                          {18, NcEndAlpha},   {19, NcNothing}, {20, NcTopmost},
                          {21, NcNothing}};
    for (const Case& c : cases)
        EXPECT_EQ(NcMiddleActionOf(c.ht), c.action) << c.ht;
    // Exactly 2 pixels on both axes, in opposite directions, still counts as the same point: each
    // axis is judged alone, not the diagonal distance. With 3 on one axis it fails.
    EXPECT_TRUE(IsSameClickPoint(50, 50, 52, 48));
    EXPECT_FALSE(IsSameClickPoint(50, 50, 53, 50));
}

TEST(WheelAlpha, StepsStayWithinTheRange) {
    EXPECT_EQ(InitialAlphaOf(WithFlagField(0, InitialAlpha, 5)), 125);
    EXPECT_EQ(InitialAlphaOf(WithFlagField(0, InitialAlpha, 11)), 19) << "the low 8 bits of 275";
    struct Case {
        int now;
        bool forward;
        int next;
    };
    // 200 reaches the top exactly and 210 is cut to it. Going back, 30 would give 5 and is held at
    // 25. From 0, below the range, a forward step lands on 25 by plain addition.
    const Case cases[] = {{125, true, 150}, {200, true, 225},  {210, true, 225},
                          {225, true, 225}, {125, false, 100}, {50, false, 25},
                          {25, false, 25},  {30, false, 25},   {0, true, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(SteppedAlpha(c.now, c.forward), c.next) << c.now << " " << c.forward;
}

TEST(ClickThrough, RefusesWindowsWithTheirOwnLayeringOrTopmost) {
    // A style with none of the three refused bits, to show that other bits do not matter.
    EXPECT_TRUE(MayClickThrough(0x100, false));
    EXPECT_FALSE(MayClickThrough(kExLayered, false));
    EXPECT_FALSE(MayClickThrough(kExTopmost, false));
    EXPECT_FALSE(MayClickThrough(kExTransparent, false));
    EXPECT_TRUE(MayClickThrough(kExLayered, true)) << "the wheel's own translucency is taken over";
    // Being taken by the wheel excuses only the layered bit; topmost still refuses the window.
    EXPECT_FALSE(MayClickThrough(kExTopmost | kExLayered, true));
}

TEST(WheelLeave, EndsWhenTheMouseOrTheForegroundMovesOn) {
    struct Case {
        LeaveFacts f;
        bool ends;
    };
    // The values stand in the order prevForeSet, foreChanged, insideWheelWnd, prevForeIsOther,
    // insidePrevFore. The second row shows that a changed foreground counts only when a previous
    // one is set, and the last two that both final facts are needed together.
    const Case cases[] = {
        {{true, true, true, false, false}, true},   // the foreground changed
        {{false, true, true, false, false}, false}, // no previous foreground to compare
        {{true, false, false, false, false}, true}, // the cursor left the window
        {{true, false, true, true, true}, true},    // over the uncovered part of the old front
        {{true, false, true, false, true}, false},  // the old front is the window or its owner
        {{true, false, true, true, false}, false},  // inside, elsewhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelEffectEnds(c.f), c.ends);
}

} // namespace

namespace {

// A report that does not ask for the place under the cursor gets the same volume step from
// every place it could have found: over the desktop, the taskbar, in the notification area.
TEST(WheelReportNeeds, TheVolumeStepNeverDependsOnAPlaceNotAskedFor) {
    const unsigned keySets[] = {0, kKeyShift, kKeyCtrl, kKeyShift | kKeyCtrl};
    int asked = 0, notAsked = 0;
    for (uint32_t area = 0; area < 4; ++area)
        for (uint32_t desk : {0u, DesktopVolume})
            for (unsigned keys : keySets) {
                const uint32_t flag = WithFlagField(desk, VolumeArea, area);
                // The last three facts are off and the flags hold only volume settings, so the
                // window features ask for nothing and cannot hide a place that the volume failed
                // to ask for.
                const uint32_t need = WheelReportNeeds({flag, keys, true, false, false, false});
                EXPECT_TRUE(need & kWheelNeedCursor) << "the volume can be set";
                if (need & kWheelNeedPlace) {
                    ++asked;
                    continue;
                }
                ++notAsked;
                // These two facts come from the cursor, which is asked for here in any case, so
                // they may change the step. They are held fixed while the place facts vary.
                for (bool nearIcon : {false, true})
                    for (bool inTaskbar : {false, true}) {
                        WheelVolumeFacts f = {flag,  1,     keys,     120,      false,
                                              false, false, nearIcon, inTaskbar};
                        // The baseline has all three place facts false, which is what a report
                        // that skipped the place would pass.
                        const int step = WheelVolumeStep(f);
                        // The three low bits of place stand for the three facts, so 1 to 7 covers
                        // every combination except the baseline: 5 means desktop and notification
                        // area together.
                        for (int place = 1; place < 8; ++place) {
                            f.overDesktop = place & 1;
                            f.overTaskbar = place & 2;
                            f.inTrayArea = place & 4;
                            EXPECT_EQ(WheelVolumeStep(f), step)
                                << "area " << area << " flag " << flag << " keys " << keys;
                        }
                    }
            }
    // Both outcomes must occur. If the place were always asked for, the inner comparison would
    // never run and the test would pass without checking anything.
    EXPECT_GT(asked, 0);
    EXPECT_GT(notAsked, 0);
}

TEST(WheelReportNeeds, WhatTheFeaturesAsk) {
    struct Case {
        const char* name;
        WheelNeedFacts facts;
        uint32_t need;
    };
    const uint32_t all = kWheelNeedCursor | kWheelNeedPlace | kWheelNeedFrame;
    // The desktop option is on here as well, so the same flags ask for the cursor alone without
    // Shift and for the place too with it.
    const uint32_t iconOnly = WithFlagField(DesktopVolume, VolumeArea, VolumeAreaIcon);
    const Case cases[] = {
        {"nothing on: nothing asked", {0, 0, false, true, false, false}, 0},
        {"volume unavailable, no window feature",
         {iconOnly, kKeyShift, false, false, false, false},
         0},
        {"the settings of a new file: the raise asks for everything",
         {0x05030004, 0, true, true, false, false},
         all},
        {"volume near the icon only: the cursor",
         {iconOnly, 0, true, true, false, false},
         kWheelNeedCursor},
        {"Shift over the desktop may set the volume: the place",
         {iconOnly, kKeyShift, true, false, false, false},
         kWheelNeedCursor | kWheelNeedPlace},
        {"Shift steps a window's alpha when it can be read",
         {0, kKeyShift, false, true, false, false},
         all},
        {"Shift without the alpha call: nothing", {0, kKeyShift, false, false, false, false}, 0},
        {"temporary translucency", {WheelTempAlpha, 0, false, false, false, false}, all},
        {"a window taken by an earlier turn", {0, 0, false, false, true, false}, all},
        {"part of a notch kept, or a turn of less than one",
         {0, 0, false, false, false, true},
         all},
        {"volume over the notification area",
         {WithFlagField(0, VolumeArea, VolumeAreaTray), 0, true, false, false, false},
         kWheelNeedCursor | kWheelNeedPlace},
    };
    // The masks are compared whole, so asking for too much fails just as asking for too little
    // does.
    for (const Case& c : cases)
        EXPECT_EQ(WheelReportNeeds(c.facts), c.need) << c.name;
}

} // namespace
