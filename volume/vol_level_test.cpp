#include "volume/vol_level.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(VolNearest, RoundsHalvesUpOnTheScale) {
    struct Case {
        float level;
        float scale;
        int want;
    } cases[] = {
        {0.0f, 100.0f, 0},    {1.0f, 100.0f, 100},  {0.5f, 100.0f, 50},  {0.55f, 100.0f, 55},
        {0.374f, 100.0f, 37}, {0.375f, 100.0f, 38}, {0.37f, 100.0f, 37}, {0.43f, 100.0f, 43},
        {0.5f, 1.0f, 1},      {0.49f, 1.0f, 0},     {0.3f, 10.0f, 3},    {0.25f, 2.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VolNearest(c.level, c.scale), c.want) << c.level << " on " << c.scale;
    }
}

TEST(VolNearest, SaturatesAndRejectsBadScales) {
    EXPECT_EQ(VolNearest(0.5f, 0.0f), 0);
    EXPECT_EQ(VolNearest(0.5f, -100.0f), 0);
    EXPECT_EQ(VolNearest(NAN, 100.0f), 0);
    EXPECT_EQ(VolNearest(1e30f, 100.0f), INT_MAX);
    EXPECT_EQ(VolNearest(-1e30f, 100.0f), INT_MIN);
    EXPECT_EQ(VolNearest(1.0f, 2147483648.0f), INT_MAX);
}

TEST(VolReportLevel, IntegerForPositiveStepsElseFloatBits) {
    EXPECT_EQ(VolReportLevel(0.55f, 100), 55);
    EXPECT_EQ(VolReportLevel(0.55f, 0), VolFloatBits(0.55f));
    EXPECT_EQ(VolReportLevel(0.55f, -100), VolFloatBits(0.55f));
    EXPECT_EQ(VolBitsFloat(VolFloatBits(0.37f)), 0.37f);
    EXPECT_EQ(VolFloatBits(1.0f), 0x3F800000);
}

TEST(VolLevelInRange, ZeroToOneOnly) {
    EXPECT_TRUE(VolLevelInRange(0.0f));
    EXPECT_TRUE(VolLevelInRange(1.0f));
    EXPECT_TRUE(VolLevelInRange(0.5f));
    EXPECT_FALSE(VolLevelInRange(1.5f));
    EXPECT_FALSE(VolLevelInRange(-0.01f));
    EXPECT_FALSE(VolLevelInRange(NAN));
}

TEST(VolMuteTarget, SetsTogglesOrQueries) {
    struct Case {
        int mode, current, want;
    } cases[] = {
        {0, 1, 0},  {1, 0, 1}, {0, 0, 0}, {1, 1, 1}, {-1, 0, 1},
        {-1, 1, 0}, {2, 1, 1}, {2, 0, 0}, {7, 1, 1}, {-2, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VolMuteTarget(c.mode, c.current), c.want) << c.mode << " from " << c.current;
    }
}

struct StepCase {
    float current;
    int delta;
    int steps;
    bool grid;
    bool set;
    float level;
    int result; // for steps <= 0 the float bits of `level` are expected instead
};

TEST(VolPlanStep, TableOfSteps) {
    const StepCase cases[] = {
        // Integer scale: the level moves by delta / steps and reports on the scale.
        {0.50f, 5, 100, true, true, 0.55f, 55},
        {0.50f, -60, 100, true, true, 0.0f, 0},
        {0.98f, 5, 100, true, true, 1.0f, 100},
        {0.50f, 0, 100, true, false, 0.50f, 50},
        {0.50f, 1, 10, false, true, 0.6f, 6},
        // Grid of 100 positions: to the next multiple of the delta, a whole delta when on it.
        {0.37f, 5, -100, true, true, 0.40f, 0},
        {0.40f, 5, -100, true, true, 0.45f, 0},
        {0.40f, -5, -100, true, true, 0.35f, 0},
        {0.43f, -5, -100, true, true, 0.40f, 0},
        {0.02f, -5, -100, true, true, 0.0f, 0},
        {0.97f, 5, -100, true, true, 1.0f, 0},
        {0.0f, -5, -100, true, true, 0.0f, 0},
        // Float deltas: steps 0, and any steps <= 0 without the grid.
        {0.25f, VolFloatBits(0.5f), 0, true, true, 0.75f, 0},
        {0.25f, VolFloatBits(-0.5f), 0, true, true, 0.0f, 0},
        {0.75f, VolFloatBits(0.5f), -100, false, true, 1.0f, 0},
        {0.25f, VolFloatBits(NAN), 0, true, true, 0.25f, 0},
    };
    for (const StepCase& c : cases) {
        VolStepPlan p = VolPlanStep(c.current, c.delta, c.steps, c.grid);
        SCOPED_TRACE(testing::Message() << c.current << " delta " << c.delta << " steps " << c.steps
                                        << (c.grid ? " grid" : ""));
        EXPECT_EQ(p.set, c.set);
        EXPECT_NEAR(p.level, c.level, 1e-6f);
        EXPECT_EQ(p.result, c.steps > 0 ? c.result : VolFloatBits(p.level));
    }
}

TEST(VolPlanStep, DeltaZeroOnlyReports) {
    // The grid reports the query on its scale; float scales hand back the bits.
    EXPECT_EQ(VolPlanStep(0.37f, 0, -100, true).result, 37);
    EXPECT_FALSE(VolPlanStep(0.37f, 0, -100, true).set);
    EXPECT_EQ(VolPlanStep(0.37f, 0, 0, true).result, VolFloatBits(0.37f));
    EXPECT_EQ(VolPlanStep(0.37f, 0, -100, false).result, VolFloatBits(0.37f));
}

TEST(VolPlanStep, ExtremeArgumentsStayDefined) {
    EXPECT_EQ(VolPlanStep(0.5f, INT_MAX, 1, true).level, 1.0f);
    EXPECT_EQ(VolPlanStep(0.5f, INT_MIN, 1, true).level, 0.0f);
    EXPECT_EQ(VolPlanStep(0.5f, INT_MIN, -100, true).level, 0.0f);
    EXPECT_EQ(VolPlanStep(0.5f, INT_MAX, -100, true).level, 1.0f);
    EXPECT_EQ(VolPlanStep(0.5f, 5, INT_MIN, true).level, 0.5f); // a step far below one grid cell
    // On a grid finer than a float, rounding never turns a step round.
    EXPECT_LE(VolPlanStep(0.619f, -1, -486579969, true).level, 0.619f);
    EXPECT_GE(VolPlanStep(0.619f, 1, -486579969, true).level, 0.619f);
    // A stray level below zero still lands on the grid above it.
    EXPECT_NEAR(VolPlanStep(-0.03f, 5, -100, true).level, 0.0f, 1e-6f);
}

TEST(VolTakeChange, PostsOnlyRealChanges) {
    VolNotifyState s{-1.0f, 0, 100};
    VolNotice n{};
    ASSERT_TRUE(VolTakeChange(&s, 0.5f, 0, &n));
    EXPECT_EQ(n.wParam, 0x0000u);
    EXPECT_EQ(n.lParam, 50);
    EXPECT_FALSE(VolTakeChange(&s, 0.5f, 0, &n)); // a repeat posts nothing
    ASSERT_TRUE(VolTakeChange(&s, 0.5f, 1, &n));
    EXPECT_EQ(n.wParam, 0x0001u);
    ASSERT_TRUE(VolTakeChange(&s, 0.5f, 0, &n));
    EXPECT_EQ(n.wParam, 0x0100u);
    ASSERT_TRUE(VolTakeChange(&s, 0.25f, 0, &n));
    EXPECT_EQ(n.lParam, 25);
    EXPECT_EQ(s.lastVolume, 0.25f);
    EXPECT_EQ(s.lastMute, 0);
}

TEST(VolTakeChange, UnreadableOpeningMuteAndFloatForm) {
    VolNotifyState s{-1.0f, -1, 0};
    VolNotice n{};
    ASSERT_TRUE(VolTakeChange(&s, 0.75f, 1, &n));
    EXPECT_EQ(n.wParam, 0xFF01u);
    EXPECT_EQ(n.lParam, VolFloatBits(0.75f));
    // Last volume starts at -1.0, so the first report of any real level posts.
    VolNotifyState t{-1.0f, 0, 100};
    EXPECT_TRUE(VolTakeChange(&t, 0.0f, 0, &n));
}

} // namespace
