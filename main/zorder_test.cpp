#include "main/zorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fake Z-order from the top: window ids, which are topmost, which qualify, which are
// children of another parent.
struct Fake {
    uintptr_t wnd;
    bool topmost;
    bool matches = true;
    bool sameParent = true;
};

struct Result {
    uintptr_t answer;
    size_t seen; // windows the enumeration handed over before it ended
};

Result Search(const std::vector<Fake>& order, uintptr_t target, int mode, bool targetTopmost) {
    ZOrderScan scan = ZOrderScanStart(target, mode, targetTopmost);
    size_t seen = 0;
    for (const Fake& f : order) {
        ++seen;
        if (!ZOrderScanStep(&scan, {f.wnd, f.sameParent, f.topmost, f.matches})) break;
    }
    return {ZOrderScanResult(scan), seen};
}

// 1 and 2 topmost, then 3 (does not qualify), 4, 5 (another parent's child), 6, 7.
const std::vector<Fake> kOrder = {
    {1, true},  {2, true},  {3, false, false}, {4, false}, {5, false, true, false},
    {6, false}, {7, false},
};

TEST(ZOrderSearch, ModesWithinTheNormalBand) {
    struct Case {
        uintptr_t target;
        int mode;
        uintptr_t answer;
    };
    const Case cases[] = {
        {6, ZTop, 4},        {6, ZBottom, 7}, {4, ZBelow, 6},
        {6, ZBelow, 7},      {7, ZBelow, 7},                  // the last window: itself
        {6, ZAbove, 4},      {4, ZAbove, 0},                  // the first window: none
        {4, ZBelowChild, 6}, {9, ZBelow, 0},  {9, ZAbove, 0}, // not in the band
        {0, ZBottom, 7}, // no window: the bottom of the normal band
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(kOrder, c.target, c.mode, false).answer, c.answer)
            << "target " << c.target << " mode " << c.mode;
}

TEST(ZOrderSearch, ModesWithinTheTopmostBand) {
    EXPECT_EQ(Search(kOrder, 2, ZTop, true).answer, 1u);
    EXPECT_EQ(Search(kOrder, 1, ZBottom, true).answer, 2u);
    EXPECT_EQ(Search(kOrder, 1, ZBelow, true).answer, 2u);
    EXPECT_EQ(Search(kOrder, 2, ZBelow, true).answer, 2u) << "last of its band";
    EXPECT_EQ(Search(kOrder, 2, ZAbove, true).answer, 1u);
}

TEST(ZOrderSearch, TheEnumerationEndsOnceTheAnswerIsKnown) {
    EXPECT_EQ(Search(kOrder, 6, ZTop, false).seen, 4u) << "at the first qualifying window";
    EXPECT_EQ(Search(kOrder, 1, ZBottom, true).seen, 3u) << "at the first normal window";
    EXPECT_EQ(Search(kOrder, 4, ZBelow, false).seen, 6u);
    EXPECT_EQ(Search(kOrder, 6, ZAbove, false).seen, 6u);
    EXPECT_EQ(Search(kOrder, 6, ZBottom, false).seen, kOrder.size());
}

TEST(ZOrderSearch, NothingQualifies) {
    const std::vector<Fake> none = {{1, true}, {3, false, false}};
    EXPECT_EQ(Search(none, 3, ZTop, false).answer, 0u);
    EXPECT_EQ(Search(none, 3, ZBottom, false).answer, 0u);
    EXPECT_EQ(Search({}, 3, ZTop, true).answer, 0u);
}

} // namespace
