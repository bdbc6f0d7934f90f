// The mouse-button page's entries: condition letters, the sort, the trigger word from the
// edit dialog, "BtnFlag", the click and wheel results, and the list's bounds.
#include "settings/button_entry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using WString = std::basic_string<WChar>;

// The 16 units leave room beyond the ten the function needs, and the conversion to WString relies
// on the terminating null it writes.
WString Letters(uint32_t trigger) {
    WChar out[16];
    FormatTriggerConditions(trigger, out);
    return out;
}

TEST(ButtonEntry, ConditionLetters) {
    EXPECT_EQ(Letters(0), KW("*"));
    EXPECT_EQ(Letters(0x34000), KW("*")) << "source and option bits are no conditions";
    // All nine conditions give nine letters, which with the terminating null fill exactly the ten
    // units a caller must provide.
    EXPECT_EQ(Letters(TrigConditions), KW("LRM12SCAW"));
    // The bits are named here in another order than the letters come out: the result follows the
    // column's fixed order.
    EXPECT_EQ(Letters(TrigWin | TrigLButton | TrigShift), KW("LSW"));
}

TEST(ButtonEntry, SortGroupsBySourceLargerMasksFirst) {
    BtnSetEntry e[] = {
        {0x4000 | TrigCtrl, 5}, // wheel click, Ctrl
        {0x1000, 9},            // right click, no condition
        {0x4000 | TrigCtrl | TrigShift, 1},
        {0x1000, 3}, // same source and mask: by result
        {0x0000 | TrigLButton, 0},
        {0x4000 | TrigCtrl | 0x10000, 2}, // enabled bit is not a condition
    };
    ButtonList list{};
    for (int i = 0; i < 6; ++i)
        ButtonListInsert(&list, -1, e[i], static_cast<int8_t>(i));
    SortButtonList(&list);
    // Only the low 16 bits are compared, so the enabled bit of the last input does not show.
    // Within source 4 the mask 0x600 precedes 0x200, and the two entries with 0x200 then follow
    // their results, 2 before 5.
    const uint32_t want[6][2] = {{0x0001, 0}, {0x1000, 3}, {0x1000, 9},
                                 {0x4600, 1}, {0x4200, 2}, {0x4200, 5}};
    // Each entry keeps the number it came from, which its command follows.
    const int8_t from[6] = {4, 3, 1, 2, 5, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.entries[i].Trigger & 0xFFFF, want[i][0]) << i;
        EXPECT_EQ(list.entries[i].Result, want[i][1]) << i;
        EXPECT_EQ(list.origin[i], from[i]) << i;
    }
    // 0xFFFFFFFF - 1 is 0xFFFFFFFE, which is -2 when read as signed, so the first entry sorts
    // ahead although its result is larger as an unsigned number.
    EXPECT_LT(CompareButtonEntries({0x1000, 0xFFFFFFFF}, {0x1000, 1}), 0) << "signed difference";
}

TEST(ButtonEntry, TriggerFromTheEditDialog) {
    std::set<int> checked = {IdcTrigEnabled, 1207, 1215, 1088};
    uint32_t bits = 0;
    for (const TriggerBox& b : kTriggerBoxes)
        if (checked.count(b.ctrl)) bits |= b.bit;
    // Source 4 shifted to bits 12-15 is 0x4000, and the four checked boxes add 0x30201.
    EXPECT_EQ(TriggerOnOk(4, bits), 0x34201u);
    EXPECT_EQ(TriggerOnOk(6, 0), 0x6000u);
    EXPECT_EQ(TriggerOnOk(-1, TrigMsg | 0x00F00000), 0x80000u)
        << "no selection: source 0; unknown bits dropped";
}

TEST(ButtonEntry, BtnFlagKeepsOtherBits) {
    // The first and third boxes give 1 | 4 = 5, while 0xF0 lies outside the three box bits and
    // stays.
    EXPECT_EQ(BtnFlagOnOk(0xF0, true, false, true), 0xF5u);
    EXPECT_EQ(BtnFlagOnOk(0x7, false, false, false), 0u);
}

TEST(ButtonEntry, ClickAndWheelResults) {
    // The codes skip 3, which Windows assigns to VK_CANCEL and not to a mouse button.
    const uint32_t clicks[] = {1, 2, 4, 5, 6};
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(ButtonResultForClick(b), clicks[b]);
    EXPECT_EQ(WheelResult(true, false, 6), 0x8Au);
    EXPECT_EQ(WheelResult(false, false, 6), 0x8Bu);
    EXPECT_EQ(WheelResult(true, true, 6), 0x8Cu);
    EXPECT_EQ(WheelResult(false, true, 10), 0x8Du);
    EXPECT_EQ(WheelResult(true, true, 5), 0x8Au) << "no horizontal codes before major version 6";
}

TEST(ButtonEntry, ListOfEightAtMost) {
    ButtonList list{};
    for (int i = 0; i < kBtnSetMax; ++i)
        EXPECT_EQ(ButtonListInsert(&list, -1, {static_cast<uint32_t>(i), 0}), i);
    EXPECT_FALSE(ButtonListCanAdd(list));
    EXPECT_EQ(ButtonListInsert(&list, 0, kNewButtonEntry), -1);
    // The deleted row was the last one, so no row takes its place and the answer is -1 although
    // seven entries remain.
    EXPECT_EQ(ButtonListDelete(&list, 7), -1);
    EXPECT_TRUE(ButtonListCanAdd(list));
    EXPECT_EQ(ButtonListInsert(&list, 0, kNewButtonEntry), 0);
    EXPECT_EQ(list.entries[0].Trigger, 0x34000u);
    EXPECT_EQ(ButtonListMove(&list, 0, +1), 1);
    EXPECT_EQ(list.entries[0].Trigger, 0u);
    EXPECT_EQ(list.entries[1].Trigger, 0x34000u);
    EXPECT_EQ(ButtonListMove(&list, 0, -1), 0);
    // A move past either end changes nothing and returns the same index.
    EXPECT_EQ(ButtonListMove(&list, 7, +1), 7);
}

} // namespace
