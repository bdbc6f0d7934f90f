/*
 * Checks the portable report logic with literal numbers: how the two message parameters unpack,
 * which reports run a command line, and what each message does to the pointer speed.
 */
#include "main/remap_report.h"

#include <gtest/gtest.h>

namespace {

TEST(RemapReport, EntryMessageAndSignedPoint) {
    // The first number splits into entry 3 and message 0x204. In the second, the low word 0x012C
    // is 300 and the high word 0xFFF6, read as signed 16 bits, is -10.
    const RemapReport r = DecodeRemapReport(0x00030204, 0xFFF6012C);
    EXPECT_EQ(r.entry, 3u);
    EXPECT_EQ(r.message, 0x204u);
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.y, -10);
    const RemapReport left = DecodeRemapReport(0x0000020B, 0x0010FF38);
    EXPECT_EQ(left.x, -200) << "a monitor left of the primary one";
    EXPECT_EQ(left.y, 16);
}

TEST(RemapReport, OnlyAPressOfAnEntryRunsItsCommandLine) {
    EXPECT_TRUE(RemapRunsEntry(DecodeRemapReport(0x00000201, 0)));
    // Entry 7 is the last that runs and 8 the first refused. Apart from the cancel the message is
    // not looked at, so 0x20A passes here too.
    EXPECT_TRUE(RemapRunsEntry(DecodeRemapReport(0x0007020A, 0)));
    EXPECT_FALSE(RemapRunsEntry(DecodeRemapReport(0x00080201, 0)));
    EXPECT_FALSE(RemapRunsEntry(DecodeRemapReport(0xFFFF0202, 0))) << "a release";
    EXPECT_FALSE(RemapRunsEntry(DecodeRemapReport(0x0000001F, 0))) << "the cancel report";
}

TEST(RemapReport, PointerSpeedWhileAButtonIsHeld) {
    struct Case {
        unsigned message;
        uint32_t mouseSpeed;
        uint32_t current;
        uint32_t saved;
        SpeedChange change;
    };
    // In the wheel and move rows the speeds differ, yet neither message is a press or a release,
    // so nothing changes.
    const Case cases[] = {
        {0x201, 20, 10, 0, SpeedApply},
        {0x204, 20, 10, 0, SpeedApply},
        {0x207, 20, 10, 0, SpeedApply},
        {0x20B, 20, 10, 0, SpeedApply},
        {0x201, 20, 20, 10, SpeedKeep}, // a second press keeps the first saved speed
        {0x201, 20, 20, 0, SpeedKeep},  // already at that speed: nothing saved
        {0x202, 20, 20, 10, SpeedRestore},
        {0x205, 20, 20, 10, SpeedRestore},
        {0x208, 20, 20, 10, SpeedRestore},
        {0x20C, 20, 20, 10, SpeedRestore},
        {0x01F, 20, 20, 10, SpeedRestore}, // WM_CANCELMODE
        {0x202, 20, 20, 0, SpeedKeep},     // nothing saved
        {0x201, 0, 10, 0, SpeedKeep},      // no MouseSpeed
        {0x202, 0, 10, 7, SpeedKeep},
        {0x20A, 20, 10, 0, SpeedKeep}, // a wheel report is neither
        {0x200, 20, 10, 10, SpeedKeep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemapSpeedChange(c.message, c.mouseSpeed, c.current, c.saved), c.change)
            << std::hex << c.message << " speed " << c.mouseSpeed << " current " << c.current
            << " saved " << c.saved;
}

} // namespace
