/*
 * Checks the volume arithmetic with plain arrays in place of a mixer, so no audio device is
 * needed. Most cases use the range 0 to 65535 on a scale of 100, where five steps are 3276 raw
 * units after the division drops its fraction. Tests that step more than once pass the same
 * balance record on, because the outcome of a later step can depend on what an earlier one saved.
 */
#include "main/volume_backend.h"

#include <gtest/gtest.h>

namespace {

TEST(MixerStep, StepsOnTheScaleAndReportsTheRoundedLevel) {
    struct Case {
        uint32_t from;
        int delta;
        int steps;
        uint32_t to;
        int level;
    };
    const Case cases[] = {
        {32768, 5, 100, 36044, 55},   // 32768 + 65535 * 5 / 100
        {32768, -5, -100, 29492, 45}, // the sign of the scale does not matter to the mixer
        {32768, 0, 100, 32768, 50},   // a query
        {65000, 5, 100, 65535, 100},  // bounded by the maximum
        {100, -5, 100, 0, 0},         // and by the minimum
        {200, -1, 100, 0, 0},         // within a quarter step of the minimum: onto it
        {900, -1, 100, 245, 0},       // a third of a step above it (245 of 655): stays
        {64635, 1, 100, 65290, 100},  // a third of a step below the maximum: stays
        {1000, 100, 0, 1100, 1100},   // scale 0: raw units, reported as they are
    };
    // Each case starts with an empty balance, so no row depends on the one before it. The changed
    // flag must be false for the query row, which spares the caller a write.
    for (const Case& c : cases) {
        uint32_t v[1] = {c.from};
        MixerBalance balance = {};
        MixerStepResult r = MixerStepValues(v, 1, 0, 65535, c.delta, c.steps, &balance);
        EXPECT_EQ(v[0], c.to) << c.from << " " << c.delta;
        EXPECT_EQ(r.level, c.level) << c.from << " " << c.delta;
        EXPECT_EQ(r.changed, c.from != c.to);
    }
}

TEST(MixerStep, AStepEndingNearTheMinimumLandsOnIt) {
    // range / S = 655, a quarter of it 163: 600 - 655 ends below 0 + 163.
    uint32_t v[1] = {600};
    MixerBalance balance = {};
    // The margin rule turns -55 into 0 as well, but the step also passes through the clamp: any
    // result below 163 ends on the minimum.
    MixerStepValues(v, 1, 0, 65535, -1, 100, &balance);
    EXPECT_EQ(v[0], 0u);
    // 1000 - 655 = 345 is above the margin and stays.
    v[0] = 1000;
    MixerStepValues(v, 1, 0, 65535, -1, 100, &balance);
    EXPECT_EQ(v[0], 345u);
}

TEST(MixerStep, BalanceSurvivesATripThroughZero) {
    uint32_t v[2] = {40000, 20000};
    MixerBalance balance = {};
    // A full scale down gives 40000 - 65535, which is clamped to 0; 40000 and 20000 are saved
    // before both channels are cleared.
    MixerStepResult down = MixerStepValues(v, 2, 0, 65535, -100, 100, &balance);
    EXPECT_TRUE(down.changed);
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 0u);
    EXPECT_EQ(balance.savedMax, 40000u);
    // With both channels at 0 there is no lead, so the saved values set the shares: 40000 * 3276 /
    // 40000 is 3276 and 20000 * 3276 / 40000 is 1638.
    MixerStepValues(v, 2, 0, 65535, 5, 100, &balance);
    EXPECT_EQ(v[0], 3276u);
    EXPECT_EQ(v[1], 1638u);
    EXPECT_EQ(balance.savedMax, 0u) << "used once";
}

// The loudest channel stands second here, so the lead must be found by value and not by position.
// It rises to 40000 + 3276, and the first channel gets 20000 * 43276 / 40000 = 21638.
TEST(MixerStep, TheLeadChannelTakesTheLevelAndTheOthersKeepTheirShare) {
    uint32_t v[3] = {20000, 40000, 10000};
    MixerBalance balance = {};
    MixerStepValues(v, 3, 0, 65535, 5, 100, &balance);
    EXPECT_EQ(v[1], 43276u);
    EXPECT_EQ(v[0], 21638u);
    EXPECT_EQ(v[2], 10819u);
}

TEST(MixerStep, NoValuesSavedForMoreThanEightChannels) {
    uint32_t v[9] = {900, 900, 900, 900, 900, 900, 900, 900, 450};
    MixerBalance balance = {};
    // Nine channels exceed the eight saved slots, so the drop to 0 leaves savedMax at 0 and the
    // half-level ninth channel loses its share.
    MixerStepValues(v, 9, 0, 65535, -100, 100, &balance);
    EXPECT_EQ(balance.savedMax, 0u);
    MixerStepValues(v, 9, 0, 65535, 5, 100, &balance);
    for (uint32_t x : v)
        EXPECT_EQ(x, 3276u) << "without a saved balance every channel gets the level";
}

TEST(MixerStep, ARangeAboveZeroAndAScaleTooLarge) {
    uint32_t v[1] = {150};
    MixerBalance balance = {};
    // One step is one raw unit here, and the margin is 1 / 4 = 0. The level counts from the
    // minimum: 160 - 100 = 60.
    MixerStepResult r = MixerStepValues(v, 1, 100, 200, 10, 100, &balance);
    EXPECT_EQ(v[0], 160u);
    EXPECT_EQ(r.level, 60);
    // 0x10000 is the first scale refused; the call returns before it looks at the values.
    r = MixerStepValues(v, 1, 0, 65535, 1, 0x10000, &balance);
    EXPECT_EQ(r.level, -1);
    EXPECT_FALSE(r.changed);
}

TEST(MixerStep, AControlOfTheWhole32BitsKeepsTheShares) {
    uint32_t v[2] = {0xFFFFFFFFu, 0x80000000u};
    MixerBalance balance = {};
    // Scale 0 makes delta one raw unit. The second channel exercises the split product with a
    // divisor of nearly 2^32.
    MixerStepResult r = MixerStepValues(v, 2, 0, 0xFFFFFFFFu, -1, 0, &balance);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(v[0], 0xFFFFFFFEu);
    EXPECT_EQ(v[1], 0x7FFFFFFFu); // 2^31 * (2^32 - 2) / (2^32 - 1), rounded down
}

TEST(MixerMute, AllValuesMustHaveTheirLowBitAndTheModeDecides) {
    // 3 counts as muted because just the lowest bit is looked at, while the 2 in the mixed pair
    // has that bit clear.
    const uint32_t on[2] = {1, 3};
    const uint32_t mixed[2] = {1, 2};
    EXPECT_EQ(MixerMuteState(on, 2), 1);
    EXPECT_EQ(MixerMuteState(mixed, 2), 0);
    struct Case {
        int mode, current, want;
    };
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {-1, 0, 1}, {-1, 1, 0},
                          {2, 1, 1}, {2, 0, 0}, {7, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(MuteTarget(c.mode, c.current), c.want) << c.mode << " " << c.current;
}

TEST(VolumeStepOfModifiers, OneBecomesFiveAndAnythingElseOne) {
    struct Case {
        int volStep;
        bool modifier;
        int delta;
        int step;
    };
    // The sign of volStep and the direction of the turn combine: -5 turned backward gives 5, and
    // with a modifier the size becomes 1 but the sign stays.
    const Case cases[] = {
        {1, false, 120, 1},  {1, true, 120, 5},    {-1, true, 120, -5},  {10, false, 120, 10},
        {10, true, 120, 1},  {10, true, -120, -1}, {-5, false, 120, -5}, {-5, false, -120, 5},
        {-5, true, 120, -1}, {5, false, -1, -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModifiedVolumeStep(c.volStep, c.modifier, c.delta), c.step)
            << c.volStep << " " << c.modifier << " " << c.delta;
}

} // namespace
