#include "hook/snap/snap_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One window of a fake desktop, listed from the top of the Z order down.
struct FakeWnd {
    FakeWnd(SnapRect r, uint32_t ex = 0, bool vis = true, bool excl = false, bool other = false)
        : rect(r), exStyle(ex), visible(vis), excluded(excl), otherParent(other) {}
    SnapRect rect;
    uint32_t exStyle;
    bool visible;
    bool excluded;               // its rule carries NoSnapTarget
    bool otherParent;            // a child of another parent
    std::vector<SnapRect> shape; // window region, relative to rect's top-left; empty: none
};

// What the Win32 enumeration does with the facts of each window.
struct Collected {
    SnapTargetList list;
    SnapRect storage[kSnapAreaCapDefault];
    SnapArea area;
    int judged = 0;
};

void Collect(Collected* out, const std::vector<FakeWnd>& desk, uint32_t flags,
             const std::vector<SnapRect>& monitors, bool haveArea = true) {
    SnapAreaInit(&out->area, out->storage, kSnapAreaCapDefault);
    for (const SnapRect& m : monitors)
        SnapAreaAdd(&out->area, m);
    SnapCollect c;
    SnapCollectBegin(&c, &out->list, flags, haveArea ? &out->area : nullptr);
    for (const FakeWnd& w : desk) {
        ++out->judged;
        SnapWindowFacts f{w.visible, false, w.otherParent, w.rect, w.exStyle, w.excluded};
        const int verdict = SnapJudgeWindow(&c, f);
        if (verdict == kSnapStop) break;
        if (verdict == kSnapSkip) continue;
        const SnapRect* shape = w.shape.empty() ? nullptr : w.shape.data();
        if (!SnapCollectWindow(&c, verdict, f, w.rect, shape, static_cast<int>(w.shape.size())))
            break;
    }
}

const std::vector<SnapRect> kMonitor = {{-1000, -1000, 2000, 2000}};

uint32_t WordOf(const SnapRect& target, const std::vector<SnapRect>& above,
                const std::vector<SnapRect>& monitors = kMonitor) {
    std::vector<FakeWnd> desk;
    for (const SnapRect& r : above)
        desk.push_back({r});
    desk.push_back({target});
    Collected c;
    Collect(&c, desk, 0, monitors);
    for (int i = 0; i < c.list.count; ++i) {
        const SnapRect& r = c.list.rect[i];
        if (r.left == target.left && r.top == target.top && r.right == target.right &&
            r.bottom == target.bottom)
            return c.list.vis[i];
    }
    return kSnapAllEdgesHidden; // not stored
}

struct VisCase {
    const char* name;
    std::vector<SnapRect> above;
    std::vector<SnapRect> monitors;
    uint32_t word;
};

// The target is (0, 0)-(100, 100); quarters of each edge are 25 pixels long.
const VisCase kVisCases[] = {
    {"uncovered", {}, kMonitor, 0x00000000},
    {"right half covered", {{50, -10, 200, 200}}, kMonitor, 0x08003030},
    {"left half covered", {{-10, -10, 50, 200}}, kMonitor, 0x00080303},
    {"only the last quarter of the top edge", {{-10, -10, 75, 200}}, kMonitor, 0x00080404},
    {"only the first quarter of the top edge", {{25, -10, 200, 200}}, kMonitor, 0x08004040},
    {"top-left corner pixel covered", {{-10, -10, 1, 1}}, kMonitor, 0x00010001},
    {"top-right corner pixel covered", {{99, -10, 120, 1}}, kMonitor, 0x01000010},
    {"bottom half covered", {{-10, 50, 200, 200}}, kMonitor, 0x60600800},
    {"top band covered", {{-10, -10, 200, 60}}, kMonitor, 0x06060008},
    // A hidden horizontal edge hides the corners of the vertical ones, which are still visible
    // right below or above it: start (end) code 1 on both sides, not 0.
    {"only the top row covered", {{-10, -10, 200, 1}}, kMonitor, 0x01010008},
    {"only the bottom row covered", {{-10, 99, 200, 200}}, kMonitor, 0x10100800},
    {"a gap in the middle of the top edge is not expressed", {{40, -10, 60, 5}}, kMonitor, 0},
    {"two windows together hide the right half",
     {{50, -10, 200, 50}, {50, 50, 200, 200}},
     kMonitor,
     0x08003030},
    {"left of it off the monitor", {}, {{50, -1000, 2000, 2000}}, 0x00080303},
    {"monitors side by side leave nothing hidden",
     {},
     {{-1000, -1000, 50, 2000}, {50, -1000, 2000, 2000}},
     0},
};

class EdgeVisibilityTable : public ::testing::TestWithParam<VisCase> {};

TEST_P(EdgeVisibilityTable, Word) {
    const VisCase& c = GetParam();
    EXPECT_EQ(WordOf({0, 0, 100, 100}, c.above, c.monitors), c.word) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Snap, EdgeVisibilityTable, ::testing::ValuesIn(kVisCases));

TEST(SnapTargets, CompletelyCoveredWindowIsNotStoredButStillHides) {
    // Top window covers the middle one completely; the bottom one is only partly below it.
    std::vector<FakeWnd> desk = {
        {{0, 0, 300, 300}},
        {{50, 50, 250, 250}},
        {{200, 0, 400, 100}},
    };
    Collected c;
    Collect(&c, desk, 0, kMonitor);
    ASSERT_EQ(c.list.count, 2);
    EXPECT_EQ(c.list.rect[0].left, 0);
    EXPECT_EQ(c.list.rect[1].left, 200);
    // (200, 0)-(400, 100): x below 300 is covered, so its top edge starts in the second
    // quarter... exactly at its middle: quarters 200-250, 250-300 hidden, so code 3.
    EXPECT_EQ(SnapEdgeByte(c.list.vis[1], kSnapEdgeTop), 0x03u);
    EXPECT_EQ(SnapEdgeByte(c.list.vis[1], kSnapEdgeLeft), kSnapEdgeHidden);
}

TEST(SnapTargets, SnapHideStoresEveryWindowWithWordZero) {
    std::vector<FakeWnd> desk = {
        {{0, 0, 300, 300}}, {{50, 50, 250, 250}}, // entirely behind the first
    };
    Collected c;
    Collect(&c, desk, SnapHide, kMonitor);
    ASSERT_EQ(c.list.count, 2);
    EXPECT_EQ(c.list.vis[0], 0u);
    EXPECT_EQ(c.list.vis[1], 0u);
}

TEST(SnapTargets, WithoutFreeAreaEveryEdgeCountsVisible) {
    std::vector<FakeWnd> desk = {{{0, 0, 300, 300}}, {{50, 50, 250, 250}}};
    Collected c;
    Collect(&c, desk, 0, kMonitor, /*haveArea=*/false);
    ASSERT_EQ(c.list.count, 2);
    EXPECT_EQ(c.list.vis[1], 0u);
}

struct QualifyCase {
    const char* name;
    FakeWnd above; // the window under test, above a probe window (0,0)-(100,100)
    uint32_t flags;
    bool stored;       // the window under test is a target
    uint32_t probeVis; // what remains visible of the probe below it
};

constexpr uint32_t kLayered = kSnapWsExLayered;
constexpr uint32_t kClickThrough = kSnapWsExLayered | kSnapWsExTransparent;
// The window under test covers the right half of the probe.
constexpr SnapRect kRightHalf = {50, -10, 200, 200};
constexpr uint32_t kRightHalfHidden = 0x08003030;

const QualifyCase kQualifyCases[] = {
    {"plain window", {kRightHalf}, 0, true, kRightHalfHidden},
    {"invisible", {kRightHalf, 0, false}, 0, false, 0},
    {"other parent", {kRightHalf, 0, true, false, true}, 0, false, 0},
    {"empty rectangle", {{50, 50, 50, 200}}, 0, false, 0},
    {"excluded by its rule still hides", {kRightHalf, 0, true, true}, 0, false, kRightHalfHidden},
    {"click-through, NoSnapLay", {kRightHalf, kClickThrough}, NoSnapLay, false, 0},
    {"click-through, without NoSnapLay", {kRightHalf, kClickThrough}, 0, true, kRightHalfHidden},
    {"layered, NoSnapLay: a target that hides nothing", {kRightHalf, kLayered}, NoSnapLay, true, 0},
    {"layered, without NoSnapLay", {kRightHalf, kLayered}, 0, true, kRightHalfHidden},
};

class QualifyTable : public ::testing::TestWithParam<QualifyCase> {};

TEST_P(QualifyTable, StoredAndHiding) {
    const QualifyCase& q = GetParam();
    std::vector<FakeWnd> desk = {q.above, {{0, 0, 100, 100}}};
    Collected c;
    Collect(&c, desk, q.flags, kMonitor);
    ASSERT_EQ(c.list.count, q.stored ? 2 : 1) << q.name;
    const int probe = c.list.count - 1;
    EXPECT_EQ(c.list.rect[probe].right, 100) << q.name;
    EXPECT_EQ(c.list.vis[probe], q.probeVis) << q.name;
}

INSTANTIATE_TEST_SUITE_P(Snap, QualifyTable, ::testing::ValuesIn(kQualifyCases));

TEST(SnapTargets, MovingWindowIsNoTarget) {
    SnapTargetList list;
    SnapCollect c;
    SnapCollectBegin(&c, &list, 0, nullptr);
    SnapWindowFacts f{true, true, false, {0, 0, 10, 10}, 0, false};
    EXPECT_EQ(SnapJudgeWindow(&c, f), kSnapSkip);
}

TEST(SnapTargets, StopsAtThirtyTwoTargets) {
    std::vector<FakeWnd> desk;
    for (int i = 0; i < 40; ++i)
        desk.push_back({{i * 50, 0, i * 50 + 40, 40}});
    Collected c;
    Collect(&c, desk, 0, kMonitor);
    EXPECT_EQ(c.list.count, kSnapTargetCap);
    EXPECT_EQ(c.list.rect[31].left, 31 * 50); // the first 32 from the top
    EXPECT_EQ(c.judged, kSnapTargetCap);      // the enumeration ended with the 32nd
}

TEST(SnapTargets, RegionShapeHidesOnlyWhatItCovers) {
    // A window whose region is a small square in its top-left corner: the window below is
    // hidden only there, although the window rectangle covers it whole.
    FakeWnd top{{-50, -50, 200, 200}};
    top.shape = {{0, 0, 60, 60}}; // screen (-50, -50)-(10, 10)
    std::vector<FakeWnd> desk = {top, {{0, 0, 100, 100}}};
    Collected c;
    Collect(&c, desk, 0, kMonitor);
    ASSERT_EQ(c.list.count, 2);
    // Top edge: first quarter (0-25) is partly visible, but its corner is covered: code 1.
    EXPECT_EQ(c.list.vis[1], 0x00010001u);
}

// The bands of an elliptic region filling a w x h rectangle, as the system lists them: one
// rectangle per row, rows with the same span merged.
std::vector<SnapRect> EllipseBands(int32_t w, int32_t h) {
    std::vector<SnapRect> bands;
    for (int32_t y = 0; y < h; ++y) {
        const double dy = (2.0 * y + 1 - h) / h;
        const double half = 0.5 * w * std::sqrt(1.0 - dy * dy);
        const int32_t left = static_cast<int32_t>(std::lround(0.5 * w - half));
        const int32_t right = static_cast<int32_t>(std::lround(0.5 * w + half));
        if (right <= left) continue;
        if (!bands.empty() && bands.back().bottom == y && bands.back().left == left &&
            bands.back().right == right)
            bands.back().bottom = y + 1;
        else
            bands.push_back({left, y, right, y + 1});
    }
    return bands;
}

// Whether r lies inside the union of the pieces (r minus every piece leaves nothing).
bool Covered(const SnapRect& r, const std::vector<SnapRect>& pieces) {
    SnapRect storage[kSnapAreaCapDefault];
    SnapArea a;
    SnapAreaInit(&a, storage, kSnapAreaCapDefault);
    SnapAreaAdd(&a, r);
    for (const SnapRect& p : pieces)
        if (!SnapAreaSubtract(&a, p)) return false;
    return a.count == 0;
}

int64_t Area(const std::vector<SnapRect>& rs) {
    int64_t sum = 0;
    for (const SnapRect& r : rs)
        sum += int64_t(r.right - r.left) * (r.bottom - r.top);
    return sum;
}

TEST(SnapShape, ARoundWindowKeepsItsShapeWithinTheCap) {
    const std::vector<SnapRect> bands = EllipseBands(200, 300);
    ASSERT_GT(bands.size(), 64u) << "taller than the cap takes as it is";
    std::vector<SnapRect> scratch = bands;
    SnapRect out[64];
    const int n = SnapShapeReduce(scratch.data(), static_cast<int>(scratch.size()), out, 64);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 64);
    const std::vector<SnapRect> shape(out, out + n);
    for (const SnapRect& r : shape)
        EXPECT_TRUE(Covered(r, bands)) << "inside the region";
    EXPECT_GT(Area(shape), Area(bands) * 9 / 10) << "most of the shape is kept";
}

TEST(SnapShape, SmallRegionsAndOddInput) {
    SnapRect out[4];
    std::vector<SnapRect> two = {{0, 0, 10, 10}, {0, 0, 0, 5}, {20, 0, 30, 10}};
    EXPECT_EQ(SnapShapeReduce(two.data(), 3, out, 4), 2) << "kept as it is, empty pieces dropped";
    EXPECT_EQ(out[1].left, 20);
    // Bands with gaps between them cannot be merged: the first ones that fit stand.
    std::vector<SnapRect> gaps;
    for (int32_t i = 0; i < 10; ++i)
        gaps.push_back({0, i * 10, 50, i * 10 + 5});
    EXPECT_EQ(SnapShapeReduce(gaps.data(), 10, out, 4), 4);
    EXPECT_EQ(out[3].top, 30);
    // Two pieces per band (a ring): the widest one of each band is kept.
    std::vector<SnapRect> ring;
    for (int32_t y = 0; y < 8; ++y) {
        ring.push_back({0, y, 10, y + 1});
        ring.push_back({20, y, 45, y + 1});
    }
    ASSERT_EQ(SnapShapeReduce(ring.data(), 16, out, 4), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i].left, 20);
    EXPECT_EQ(out[0].bottom - out[0].top, 2);
    EXPECT_EQ(SnapShapeReduce(nullptr, 3, out, 4), 0);
    EXPECT_EQ(SnapShapeReduce(two.data(), 3, out, 0), 0);
}

// A window below a tall round one: its corner under the corner of the round window's box, but
// outside the round shape, stays visible.
TEST(SnapTargets, TallRoundWindowHidesItsShapeNotItsBox) {
    std::vector<SnapRect> scratch = EllipseBands(200, 300);
    SnapRect out[64];
    const int n = SnapShapeReduce(scratch.data(), static_cast<int>(scratch.size()), out, 64);
    FakeWnd round{{0, 0, 200, 300}};
    round.shape.assign(out, out + n);
    std::vector<FakeWnd> desk = {round, {{190, 290, 400, 500}}};
    Collected c;
    Collect(&c, desk, 0, kMonitor);
    ASSERT_EQ(c.list.count, 2);
    EXPECT_EQ(c.list.vis[1], 0u);
    // Its box alone would have hidden the corner.
    FakeWnd box{{0, 0, 200, 300}};
    Collected b;
    Collect(&b, {box, {{190, 290, 400, 500}}}, 0, kMonitor);
    EXPECT_EQ(b.list.vis[1], 0x00010001u);
}

struct BoundsCase {
    const char* name;
    bool compositor;
    bool frameOk;
    SnapRect frame;
    int rgnType;
    SnapRect box;
    int mode;
    SnapRect bounds;
};

constexpr SnapRect kWr = {100, 100, 300, 250};

const BoundsCase kBoundsCases[] = {
    {"frame bounds inside", true, true, {107, 100, 293, 243}, 0, {}, 2, {107, 100, 293, 243}},
    {"frame bounds equal: the window rectangle", true, true, kWr, 0, {}, 0, kWr},
    {"frame bounds unreadable", true, false, {1, 2, 3, 4}, 0, {}, 0, kWr},
    {"no region", false, false, {}, 1, kWr, 1, kWr},
    {"circle region", false, false, {}, 3, {150, 125, 250, 225}, 1, {150, 125, 250, 225}},
    {"region larger than the window",
     false,
     false,
     {},
     2,
     {0, 0, 200, 200},
     1,
     {100, 100, 200, 200}},
    {"region outside the window", false, false, {}, 2, {0, 0, 50, 50}, 0, kWr},
    {"region unreadable", false, false, {}, 0, {150, 125, 250, 225}, 0, kWr},
};

class BoundsTable : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(BoundsTable, ModeAndBounds) {
    const BoundsCase& b = GetParam();
    SnapRect out{};
    const int mode = b.compositor ? SnapBoundsFromFrame(kWr, b.frameOk, b.frame, &out)
                                  : SnapBoundsFromRegion(kWr, b.rgnType, b.box, &out);
    EXPECT_EQ(mode, b.mode) << b.name;
    EXPECT_EQ(out.left, b.bounds.left) << b.name;
    EXPECT_EQ(out.top, b.bounds.top) << b.name;
    EXPECT_EQ(out.right, b.bounds.right) << b.name;
    EXPECT_EQ(out.bottom, b.bounds.bottom) << b.name;
}

INSTANTIATE_TEST_SUITE_P(Snap, BoundsTable, ::testing::ValuesIn(kBoundsCases));

TEST(SnapTargets, BoundsFlags) {
    EXPECT_FALSE(SnapWantsBounds(0));
    EXPECT_TRUE(SnapWantsBounds(SnapRgn));
    EXPECT_TRUE(SnapBoundsUseCompositor(SnapRgn));
    EXPECT_FALSE(SnapBoundsUseCompositor(SnapRgn | NoSnapDWM));
}

TEST(SnapTargets, Insets) {
    int32_t in[8];
    SnapInsets({0, 0, 100, 60}, 10, in);
    const int32_t want[8] = {-10, 10, 25, 50, 75, 15, 30, 45};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(in[i], want[i]) << i;
    SnapInsets({-101, -61, 0, 0}, 4, in); // odd sizes round down
    const int32_t odd[8] = {-4, 4, 25, 50, 75, 15, 30, 45};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(in[i], odd[i]) << i;
}

TEST(SnapArea, SubtractThatDoesNotFitLeavesTheAreaUnchanged) {
    SnapRect storage[3];
    SnapArea a;
    SnapAreaInit(&a, storage, 3);
    ASSERT_TRUE(SnapAreaAdd(&a, {0, 0, 100, 100}));
    // A hole in the middle needs four pieces; only three fit.
    EXPECT_FALSE(SnapAreaSubtract(&a, {40, 40, 60, 60}));
    EXPECT_EQ(a.count, 1);
    EXPECT_TRUE(SnapAreaHasPoint(&a, {50, 50}));
    // A bite from the corner needs two.
    EXPECT_TRUE(SnapAreaSubtract(&a, {-10, -10, 50, 50}));
    EXPECT_FALSE(SnapAreaHasPoint(&a, {49, 49}));
    EXPECT_TRUE(SnapAreaHasPoint(&a, {50, 49}));
    EXPECT_TRUE(SnapAreaHasPoint(&a, {49, 50}));
}

TEST(SnapArea, AddToAFullAreaIsRefused) {
    struct {
        SnapRect storage[2];
        SnapRect guard;
    } mem;
    mem.guard = {7, 7, 7, 7};
    SnapArea a;
    SnapAreaInit(&a, mem.storage, 2);
    EXPECT_TRUE(SnapAreaAdd(&a, {0, 0, 10, 10}));
    EXPECT_TRUE(SnapAreaAdd(&a, {20, 0, 30, 10}));
    EXPECT_FALSE(SnapAreaAdd(&a, {40, 0, 50, 10}));
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(mem.guard.left, 7) << "nothing written past the storage";
    EXPECT_FALSE(SnapAreaHasPoint(&a, {45, 5}));
    EXPECT_TRUE(SnapAreaAdd(&a, {60, 0, 60, 10})) << "an empty rectangle needs no room";
}

TEST(SnapArea, OverlappingRectanglesAndFullRemoval) {
    SnapRect storage[16];
    SnapArea a;
    SnapAreaInit(&a, storage, 16);
    SnapAreaAdd(&a, {0, 0, 100, 100});
    SnapAreaAdd(&a, {50, 50, 150, 150}); // mirrored or overlapping monitors
    EXPECT_TRUE(SnapAreaSubtract(&a, {0, 0, 150, 150}));
    EXPECT_EQ(a.count, 0);
    EXPECT_FALSE(SnapAreaHitsRect(&a, {0, 0, 1000, 1000}));
    EXPECT_FALSE(SnapAreaHitsRect(&a, {5, 5, 5, 6})); // an empty probe never hits
}

TEST(SnapTargets, ExtremeCoordinatesAreClamped) {
    std::vector<FakeWnd> desk = {{{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}};
    Collected c;
    Collect(&c, desk, 0, {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}});
    ASSERT_EQ(c.list.count, 1);
    EXPECT_EQ(c.list.rect[0].left, -kSnapCoordLimit);
    EXPECT_EQ(c.list.rect[0].right, kSnapCoordLimit);
}

} // namespace

// The walk's shortcuts against the full walk: over random desktops (stacked, cascaded and
// scattered windows, regions reaching past their windows, rules, click-through windows), the
// walk that skips windows outside the free area and stops once it is empty must give the same
// list as judging and collecting every window.
struct Lcg {
    uint32_t s;
    uint32_t Next(uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    }
};

std::vector<FakeWnd> RandomDesk(Lcg* g) {
    std::vector<FakeWnd> desk;
    const int n = 1 + static_cast<int>(g->Next(120));
    const uint32_t layout = g->Next(3);
    for (int i = 0; i < n; ++i) {
        SnapRect r;
        if (layout == 0) { // stacked, slightly jittered
            const int32_t x = 100 + static_cast<int32_t>(g->Next(5)), y = 80;
            r = {x, y, x + 600, y + 400};
        } else if (layout == 1) { // cascaded
            const int32_t x = 20 + (i % 16) * 40, y = 20 + (i % 16) * 30;
            r = {x, y, x + 600, y + 400};
        } else {
            const int32_t x = static_cast<int32_t>(g->Next(1900)) - 100;
            const int32_t y = static_cast<int32_t>(g->Next(1100)) - 100;
            r = {x, y, x + 1 + static_cast<int32_t>(g->Next(2000)),
                 y + 1 + static_cast<int32_t>(g->Next(1200))};
        }
        if (g->Next(40) == 0) r = {-8, -8, 1928, 1088}; // maximised
        const uint32_t ex = g->Next(6) == 0 ? kSnapWsExLayered | kSnapWsExTransparent
                                            : (g->Next(6) == 0 ? kSnapWsExLayered : 0);
        FakeWnd w{r, ex, g->Next(5) != 0, g->Next(8) == 0, g->Next(10) == 0};
        if (g->Next(5) == 0) {
            const int pieces = 1 + static_cast<int>(g->Next(4));
            for (int k = 0; k < pieces; ++k) {
                const int32_t x = static_cast<int32_t>(g->Next(700)) - 50;
                const int32_t y = static_cast<int32_t>(g->Next(500)) - 50;
                w.shape.push_back({x, y, x + 1 + static_cast<int32_t>(g->Next(400)),
                                   y + 1 + static_cast<int32_t>(g->Next(300))});
            }
        }
        desk.push_back(w);
    }
    return desk;
}

// As the Win32 enumeration walks: ends once nothing can change, skips a window whose rectangle
// the free area does not reach before reading anything else of it.
void CollectShortcut(Collected* out, const std::vector<FakeWnd>& desk, uint32_t flags,
                     const std::vector<SnapRect>& monitors) {
    SnapAreaInit(&out->area, out->storage, kSnapAreaCapDefault);
    for (const SnapRect& m : monitors)
        SnapAreaAdd(&out->area, m);
    SnapCollect c;
    SnapCollectBegin(&c, &out->list, flags, &out->area);
    for (const FakeWnd& w : desk) {
        if (SnapCollectFinished(&c)) break;
        if (!w.visible || w.otherParent) continue;
        if (SnapWindowUnseen(&c, w.rect)) continue;
        ++out->judged;
        SnapWindowFacts f{true,      false, false, w.rect, SnapNeedsExStyle(flags) ? w.exStyle : 0u,
                          w.excluded};
        const int verdict = SnapJudgeWindow(&c, f);
        if (verdict == kSnapStop) break;
        if (verdict == kSnapSkip) continue;
        const SnapRect* shape = w.shape.empty() ? nullptr : w.shape.data();
        if (!SnapCollectWindow(&c, verdict, f, w.rect, shape, static_cast<int>(w.shape.size())))
            break;
    }
}

TEST(SnapTargets, ShortcutWalkGivesTheFullWalksList) {
    const uint32_t flagSets[] = {0, NoSnapLay, SnapHide, NoSnapLay | SnapHide};
    const std::vector<SnapRect> screen = {{0, 0, 1920, 1080}};
    Lcg g{12345};
    int stopped = 0, skipped = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<FakeWnd> desk = RandomDesk(&g);
        const uint32_t flags = flagSets[round % 4];
        Collected full, quick;
        Collect(&full, desk, flags, screen);
        CollectShortcut(&quick, desk, flags, screen);
        ASSERT_EQ(quick.list.count, full.list.count) << "round " << round;
        for (int i = 0; i < full.list.count; ++i) {
            ASSERT_EQ(quick.list.vis[i], full.list.vis[i]) << "round " << round << " target " << i;
            ASSERT_EQ(quick.list.rect[i].left, full.list.rect[i].left) << "round " << round;
            ASSERT_EQ(quick.list.rect[i].top, full.list.rect[i].top) << "round " << round;
            ASSERT_EQ(quick.list.rect[i].right, full.list.rect[i].right) << "round " << round;
            ASSERT_EQ(quick.list.rect[i].bottom, full.list.rect[i].bottom) << "round " << round;
        }
        if (quick.judged < full.judged) ++skipped;
        if (full.list.count < kSnapTargetCap && quick.area.count == 0) ++stopped;
    }
    EXPECT_GT(skipped, 300) << "the shortcuts were taken";
    EXPECT_GT(stopped, 20) << "walks ended on an empty free area";
}

TEST(SnapTargets, AMaximisedWindowEndsTheWalk) {
    std::vector<FakeWnd> desk = {{{-8, -8, 1928, 1088}}};
    for (int i = 0; i < 200; ++i)
        desk.push_back({{100, 100, 700, 500}});
    Collected quick;
    CollectShortcut(&quick, desk, 0, {{0, 0, 1920, 1080}});
    EXPECT_EQ(quick.list.count, 0) << "its own edges lie off the screen";
    EXPECT_EQ(quick.judged, 1) << "nothing below the maximised window is read";
}

TEST(SnapTargets, RegionPastItsWindowHidesOnlyInsideIt) {
    // The region reaches 100 px right of its window: the window beside it stays visible.
    FakeWnd top{{0, 0, 100, 100}};
    top.shape = {{0, 0, 200, 100}};
    Collected c;
    Collect(&c, {top, {{100, 0, 200, 100}}}, 0, kMonitor);
    ASSERT_EQ(c.list.count, 2);
    EXPECT_EQ(c.list.vis[1] & kSnapAllEdgesHidden, 0u) << "no edge of the window beside it hidden";
}
