// The page rules: hidden options against the dictionary's defaults, the words rebuilt or kept
// on OK, the lines combos, the numbers of scroll bars and spinner-stepped edits.
#include "settings/page_rules.h"

#include <gtest/gtest.h>

#include "settings/page_other.h"
#include "settings/page_wheel.h"
#include "settings/page_window.h"
#include "settings/resource.h"

namespace {

// Takes the first row with that id; null means the table has none, so the caller must check before
// dereferencing the result.
const CheckBit* Find(const CheckBit* t, int n, int id) {
    for (int i = 0; i < n; ++i)
        if (t[i].id == id) return &t[i];
    return nullptr;
}

// Rows come in pairs around a default word, so one changed bit decides the outcome. 0x053F0BE9 has
// the 0x800 bit of IDC_WHL_CTRLPAGE set and hides the box, while 0x053F03E9 has it clear and shows
// it.
TEST(ShowAtStart, HiddenOptionsShowWhenTheirBitDiffersFromTheDefault) {
    struct Case {
        const CheckBit* table;
        int n;
        int id;
        uint32_t word;
        unsigned os;
        bool shown;
    };
    // The window rows do the same with the default 0x050A040D: SNAPHIDE shows once 0x2 is set,
    // SNAPRGN once 0x4 is cleared, NOSNAPLAY once 0x8 is cleared. NOSNAPDWM is tried twice with
    // the same word 0x050A044D, where 0x40 differs from the default: it shows with major version
    // 10 and stays hidden with 5, which is before Vista.
    const Case cases[] = {
        {kWheelChecks, kWheelCheckCount, IDC_WHL_CTRLPAGE, 0x053F0BE9, 10, false},
        {kWheelChecks, kWheelCheckCount, IDC_WHL_CTRLPAGE, 0x053F03E9, 10, true},
        {kWheelChecks, kWheelCheckCount, IDC_WHL_WOW64, 0, 10, true},
        {kWindowChecks, kWindowCheckCount, IDC_WND_SNAPHIDE, 0x050A040D, 10, false},
        {kWindowChecks, kWindowCheckCount, IDC_WND_SNAPHIDE, 0x050A040F, 10, true},
        {kWindowChecks, kWindowCheckCount, IDC_WND_SNAPRGN, 0x050A040D, 10, false},
        {kWindowChecks, kWindowCheckCount, IDC_WND_SNAPRGN, 0x050A0409, 10, true},
        {kWindowChecks, kWindowCheckCount, IDC_WND_NOSNAPLAY, 0x050A0405, 10, true},
        {kWindowChecks, kWindowCheckCount, IDC_WND_NOSNAPDWM, 0x050A044D, 10, true},
        {kWindowChecks, kWindowCheckCount, IDC_WND_NOSNAPDWM, 0x050A044D, 5, false},
        {kOtherChecks, kOtherCheckCount, IDC_OTH_SCROLLTIP, 0x8000, 10, false},
        {kOtherChecks, kOtherCheckCount, IDC_OTH_NOTRAY, 0, 10, true},
    };
    for (const Case& c : cases) {
        const CheckBit* b = Find(c.table, c.n, c.id);
        // Stops before the dereference below when an id is missing from its table.
        ASSERT_NE(b, nullptr) << c.id;
        EXPECT_EQ(ShowAtStart(*b, c.word, c.os), c.shown) << c.id << " " << std::hex << c.word;
    }
}

// In 0x053F0BE9 the 5 is the reset position, the 3 the columns and the F the lines, since index 11
// is stored as 15.
TEST(WheelFlagOf, RebuildsTheWordFromTheControls) {
    // The default shows vertical "page" (index 11), horizontal 3, reset 5, and stores itself.
    EXPECT_EQ(WheelFlagOf(0x00000BE9, 11, 3, 5), 0x053F0BE9u);
    // Bits that no box shows are dropped; boxes beyond the table's bits are ignored.
    EXPECT_EQ(WheelFlagOf(0x00000002 | 0x00000001, 0, 0, 0), 0x00000001u);
    // Index -1 gives the F in the lines digit, 10 the A in the columns digit and 15 the F in the
    // reset digit; the checked 0x10000000 stays above them.
    EXPECT_EQ(WheelFlagOf(0x10000000, -1, 10, 15), 0x1FAF0000u) << "no selection stores a page";
}

TEST(StoreChecks, KeepsTheBitsNoBoxShows) {
    // The four WordMain boxes cover 0x11C, none of which is set in 0xF1000003, so the checked
    // 0x114 is simply added and gives 0xF1000117.
    const uint32_t main =
        StoreChecks(kWindowChecks, kWindowCheckCount, WordMain, 0xF1000003, 0x114);
    EXPECT_EQ(main, 0xF1000117u);
    // With nothing checked, the WordWnd masks, together 0x17FF, are cleared. Bit 0x800 belongs to
    // no box and therefore survives between cleared neighbours.
    const uint32_t wnd = StoreChecks(kWindowChecks, kWindowCheckCount, WordWnd, 0xFFFFFFFF, 0);
    EXPECT_EQ(wnd, 0xFFFFE800u) << "the bits of the sixteen boxes cleared, the rest kept";
    EXPECT_EQ(OtherMainFlagOf(0x05030004, 2, 0x20), 0x05040024u);
    EXPECT_EQ(OtherMainFlagOf(0x05030004, -1, 0), 0x05000004u) << "no selection stores 0";
}

TEST(LinesCombo, IndexAndField) {
    struct Case {
        uint32_t field;
        int index;
        uint32_t stored;
    };
    // The trip from field to index and back is not an identity: 11, 13 and 15 all select the last
    // item, index 11, and come back as 15. Fields 0 to 10 come back unchanged.
    const Case cases[] = {{0, 0, 0},    {3, 3, 3},    {10, 10, 10},
                          {11, 11, 15}, {13, 11, 15}, {15, 11, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(LinesIndexOf(c.field), c.index) << c.field;
        EXPECT_EQ(LinesFieldOf(c.index), c.stored) << c.field;
    }
    EXPECT_EQ(LinesFieldOf(-1), 15u);
}

TEST(ScrollBarStep, StaysInTheRange) {
    struct Case {
        int pos, request, track, min, max, page, expect;
    };
    // With range 0 to 10 and page 3 the last position is 10 - (3 - 1) = 8, so a step down from 8
    // stays there. ScrollThumbTrack moves to the track value 12, but ScrollThumbPosition leaves 5
    // as it is, because the tracking before it has already set the position.
    const Case cases[] = {
        {5, ScrollLineDown, 0, 1, 9, 1, 6},      {9, ScrollLineDown, 0, 1, 9, 1, 9},
        {1, ScrollLineUp, 0, 1, 9, 1, 1},        {5, ScrollPageDown, 0, 0, 15, 1, 6},
        {5, ScrollThumbTrack, 12, 0, 15, 1, 12}, {5, ScrollThumbPosition, 12, 0, 15, 1, 5},
        {5, ScrollTop, 0, 1, 9, 1, 1},           {5, ScrollBottom, 0, 1, 9, 1, 9},
        {5, ScrollLineDown, 0, 0, 10, 3, 6},     {8, ScrollLineDown, 0, 0, 10, 3, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollBarStep(c.pos, c.request, c.track, c.min, c.max, c.page), c.expect)
            << c.pos << " " << c.request;
}

TEST(SpinEditStep, MultiplesOfThePageThenTheRange) {
    struct Case {
        int value, request, min, max, page, expect;
    };
    // From 7 with page 5, up gives 10 and down gives 5; 10 is itself a multiple, so down goes on
    // to 5. -7 steps to -6 and is then clamped to 1. Top means the maximum here, the reverse of a
    // scroll bar. A thumb request changes nothing itself, yet 99 is still clamped to 50.
    const Case cases[] = {
        {10, ScrollLineUp, 1, 50, 1, 11},     {10, ScrollLineDown, 1, 50, 1, 9},
        {50, ScrollLineUp, 1, 50, 1, 50},     {1, ScrollLineDown, 1, 50, 1, 1},
        {-7, ScrollLineUp, 1, 50, 1, 1},      {7, ScrollLineUp, 0, 50, 5, 10},
        {7, ScrollLineDown, 0, 50, 5, 5},     {10, ScrollLineDown, 0, 50, 5, 5},
        {3, ScrollTop, 1, 50, 1, 50},         {3, ScrollBottom, 1, 50, 1, 1},
        {99, ScrollThumbTrack, 1, 50, 1, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpinEditStep(c.value, c.request, c.min, c.max, c.page), c.expect)
            << c.value << " " << c.request;
}

TEST(Entries, SnapPixelsAndVolumeStep) {
    EXPECT_EQ(SnapPixelsOfEntry(0), 1u);
    EXPECT_EQ(SnapPixelsOfEntry(10), 10u);
    EXPECT_EQ(SnapPixelsOfEntry(99), 50u);
    // Zero lies inside -50 to 50, so clamping alone would let it through; it needs its own
    // replacement by 5.
    EXPECT_EQ(VolStepOfEntry(0), 5);
    EXPECT_EQ(VolStepOfEntry(-7), -7);
    EXPECT_EQ(VolStepOfEntry(99), 50);
    EXPECT_EQ(VolStepOfEntry(-99), -50);
}

} // namespace
