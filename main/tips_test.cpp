#include "main/tips.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text(const WChar* s) {
    return std::u16string(s, s + std::char_traits<WChar>::length(s));
}

TEST(ScrollTip, DecodesTheReport) {
    // As the call-window hook packs it: code in bits 16-19, bar type in bits 24-27.
    struct Case {
        uint64_t wParam;
        unsigned code;
        unsigned bar;
    };
    const Case cases[] = {
        {0x010F0115, TipScrollBegin, TipBarVert},
        {0x00050114, TipScrollPosition, TipBarHorz},
        {0x02040115, TipScrollEnd, TipBarControl},
        {0x040F0114, TipScrollBegin, TipBarTrackbar},
        {0xF4F50115, TipScrollPosition, TipBarTrackbar}, // bits outside the fields are ignored
    };
    for (const Case& c : cases) {
        const ScrollReport r = DecodeScrollReport(c.wParam);
        EXPECT_EQ(r.code, c.code) << std::hex << c.wParam;
        EXPECT_EQ(r.bar, c.bar) << std::hex << c.wParam;
    }
}

TEST(ScrollTip, TextOfPositionAndRange) {
    struct Case {
        int position;
        ScrollRange range;
        const char16_t* text;
    };
    const Case cases[] = {
        {40, {0, 99, 10, true}, u"40/90"}, // the last reachable position plus one
        {0, {0, 99, 0, true}, u"0/99"},    // a page of 0 counts as 1
        {7, {1, 99, 10, true}, u"7"},      // a range not starting at 0: the position alone
        {-3, {-10, 10, 1, true}, u"-3"},
        {5, {0, 10, 1, true}, u"5/10"}, // a trackbar: page 1
        {0, {0, 0, 1, true}, u"0/0"},
        {40, {0, 99, 10, false}, u"40"}, // the bar could not be asked: the position alone
        {2147483647, {0, 2147483647, 1, true}, u"2147483647/2147483647"},
    };
    for (const Case& c : cases) {
        WChar out[64];
        int n = ScrollTipText(c.position, c.range, out, 64);
        EXPECT_EQ(Text(out), std::u16string(c.text));
        EXPECT_EQ(n, static_cast<int>(std::u16string(c.text).size()));
    }
    WChar small[4];
    EXPECT_LE(ScrollTipText(40, {0, 99, 10, true}, small, 4), 3);
    EXPECT_LT(Text(small).size(), 4u) << "cut within its buffer";
}

TEST(ScrollTip, AnchorOnTheBar) {
    const TipRect w = {100, 200, 400, 600}; // 300 x 400
    struct Case {
        unsigned bar;
        bool left;
        TipPoint at;
    };
    const Case cases[] = {
        {TipBarHorz, false, {250, 600 - 8}}, {TipBarVert, false, {400 - 9, 400}},
        {TipBarVert, true, {100 + 9, 400}}, // the bar on the left: half a bar inside the left edge
        {TipBarControl, false, {250, 400}},  {TipBarTrackbar, true, {250, 400}},
    };
    for (const Case& c : cases) {
        const TipPoint p = ScrollTipAnchor(c.bar, w, c.left, 18, 17);
        EXPECT_EQ(p.x, c.at.x) << c.bar << c.left;
        EXPECT_EQ(p.y, c.at.y) << c.bar << c.left;
    }
}

TEST(ScrollTip, GrowsUpAndLeftOfItsCorner) {
    const TipRect start = {391, 400, 391, 400}; // created with size 0 at the anchor
    const TipRect r = TipKeepingCorner(start, 40, 18);
    EXPECT_EQ(r.left, 351);
    EXPECT_EQ(r.top, 382);
    EXPECT_EQ(r.right, 391);
    EXPECT_EQ(r.bottom, 400);
    const TipRect shrunk = TipKeepingCorner(r, 30, 18);
    EXPECT_EQ(shrunk.left, 361);
    EXPECT_EQ(shrunk.right, 391);
}

TEST(SizeTip, TextAndWhenItIsRenewed) {
    WChar out[32];
    EXPECT_EQ(SizeTipText(0x00C8012C, out, 32), 9);
    EXPECT_EQ(Text(out), u"300 x 200");
    EXPECT_EQ(SizeTipText(0xFFFF0000, out, 32), 9);
    EXPECT_EQ(Text(out), u"0 x 65535");
    SizeTipText(0x00C8012C, out, 6);
    EXPECT_EQ(Text(out), u"300 x") << "cut within its buffer";

    EXPECT_TRUE(SizeTipRenews(true, true));
    EXPECT_FALSE(SizeTipRenews(false, true)) << "full-window drag: only after a change";
    EXPECT_TRUE(SizeTipRenews(false, false));
    EXPECT_TRUE(SizeTipRenews(true, false));
}

} // namespace
