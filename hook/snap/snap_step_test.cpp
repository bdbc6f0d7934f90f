#include "hook/snap/snap_step.h"

#include <gtest/gtest.h>

#include <vector>

static bool operator==(const SnapRect& a, const SnapRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& os, const SnapRect& r) {
    return os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace {

constexpr SnapRect kScreen = {0, 0, 1920, 1080};

SnapRect Offset(const SnapRect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

SnapRect At(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {x, y, x + w, y + h};
}

// A session as the subclass procedure keeps it, with targets placed by hand.
struct Drag {
    SnapSession s;
    SnapRect area = kScreen;
    bool keyHeld = false;

    explicit Drag(const SnapRect& windowRect, int32_t a = 10, uint32_t flags = Snap,
                  uint32_t style = 0, int mode = 0, SnapRect bounds = {}, SnapTrack track = {}) {
        SnapSessionBegin(&s, flags, a, style, windowRect, mode, bounds, track);
    }
    void Target(const SnapRect& r, uint32_t vis = 0) {
        s.targets.rect[s.targets.count] = r;
        s.targets.vis[s.targets.count] = vis;
        ++s.targets.count;
    }
    // A WM_MOVING step with the cursor at `cursor`; returns the rectangle the window gets.
    SnapRect Move(const SnapRect& proposed, SnapPoint cursor) {
        SnapStepInput in{kSnapMoving, 0, proposed, keyHeld, cursor, cursor, true, area};
        SnapRect out = proposed;
        if (!SnapStep(&s, in, &out)) return proposed;
        return out;
    }
    SnapRect Size(uint32_t edge, const SnapRect& proposed) {
        SnapStepInput in{kSnapSizing, edge, proposed, keyHeld, {0, 0}, {0, 0}, false, area};
        SnapRect out = proposed;
        if (!SnapStep(&s, in, &out)) return proposed;
        return out;
    }
};

// Drags a 200x100 window from (300, 300), grabbed 50 px right of its left edge, so that its
// left edge ends at `left` and its top at `top`; returns where the last step puts it.
SnapRect DragTo(Drag* d, int32_t left, int32_t top) {
    const SnapRect start = At(300, 300, 200, 100);
    const SnapPoint grab = {350, 310};
    d->Move(Offset(start, 1, 0), {grab.x + 1, grab.y});
    const SnapRect prop = At(left, top, 200, 100);
    return d->Move(prop, {left + 50, top + 10});
}

struct EdgeCase {
    int32_t threshold;
    int32_t left;     // released with this left edge
    int32_t expected; // left edge after the step
};

// The bound is strict: a distance is applied only when it lies between -a and a.
const EdgeCase kEdgeCases[] = {
    {10, 5, 0},
    {10, 9, 0},
    {10, 10, 10},
    {10, 11, 11},
    {10, 0, 0},
    {10, -5, 0},
    {10, -9, 0},
    {10, -10, -10},
    {1, 1, 1},
    {1, 0, 0},
    {1, -1, -1},
    {2, 1, 0},
    // The right edge of the 200-pixel window at 1920 - 5.
    {10, 1715, 1720},
    {10, 1710, 1710},
};

class MonitorEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(MonitorEdge, LeftEdge) {
    const EdgeCase& c = GetParam();
    Drag d(At(300, 300, 200, 100), c.threshold);
    EXPECT_EQ(DragTo(&d, c.left, 500), At(c.expected, 500, 200, 100))
        << "a=" << c.threshold << " left=" << c.left;
}

INSTANTIATE_TEST_SUITE_P(Snap, MonitorEdge, ::testing::ValuesIn(kEdgeCases));

TEST(SnapStep, EqualDistancesSnapToTheRight) {
    Drag d(At(300, 300, 1910, 100));
    d.Move(At(301, 300, 1910, 100), {351, 310});
    // 5 px from both monitor edges.
    EXPECT_EQ(d.Move(At(5, 300, 1910, 100), {55, 310}), At(10, 300, 1910, 100));
}

// One move step applied: on each axis the nearer side within the distance moves the window; on
// equal distances the right and the bottom side win, whatever the signs.
struct MoveDeltaCase {
    const char* name;
    SnapDeltas d;
    uint32_t sides;
    int32_t dx, dy; // how far the window moves
};

const MoveDeltaCase kMoveDeltaCases[] = {
    {"left and right equal: right", {3, 50, 3, 50}, kSnapSideRight, 3, 0},
    {"equal with opposite signs: right", {-3, 50, 3, 50}, kSnapSideRight, 3, 0},
    {"equal the other way round: right", {3, 50, -3, 50}, kSnapSideRight, -3, 0},
    {"left nearer", {2, 50, 3, 50}, kSnapSideLeft, -2, 0},
    {"right nearer", {3, 50, 2, 50}, kSnapSideRight, 2, 0},
    {"top and bottom equal: bottom", {50, 3, 50, 3}, kSnapSideBottom, 0, 3},
    {"equal with opposite signs: bottom", {50, -4, 50, 4}, kSnapSideBottom, 0, 4},
    {"top nearer", {50, 2, 50, 3}, kSnapSideTop, 0, -2},
    {"bottom nearer", {50, 3, 50, -2}, kSnapSideBottom, 0, -2},
    {"left within, right beyond", {3, 50, 15, 50}, kSnapSideLeft, -3, 0},
    {"at the distance nothing moves", {10, -10, 10, 10}, 0, 0, 0},
    {"both axes", {3, 2, 3, 3}, kSnapSideRight | kSnapSideTop, 3, -2},
};

class MoveDeltaTable : public ::testing::TestWithParam<MoveDeltaCase> {};

TEST_P(MoveDeltaTable, TieBreaks) {
    const MoveDeltaCase& c = GetParam();
    SnapRect r = {100, 100, 200, 200};
    SnapDeltas d = c.d;
    EXPECT_EQ(ApplySnapDeltas(&r, &d, kSnapStepMove, 10, {}), c.sides) << c.name;
    EXPECT_EQ(r, Offset({100, 100, 200, 200}, c.dx, c.dy)) << c.name;
    // The side applied is in contact now, and the other side's distance moved with it.
    if (c.sides & (kSnapSideLeft | kSnapSideRight)) {
        EXPECT_EQ((c.sides & kSnapSideLeft) ? d.left : d.right, 0) << c.name;
        EXPECT_EQ((c.sides & kSnapSideLeft) ? d.right : d.left, c.d.left + c.d.right) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Snap, MoveDeltaTable, ::testing::ValuesIn(kMoveDeltaCases));

TEST(SnapStep, KeyOverrideActsStepByStep) {
    Drag d(At(300, 300, 200, 100));
    d.Move(At(301, 300, 200, 100), {351, 310});
    d.keyHeld = true;
    EXPECT_EQ(d.Move(At(5, 300, 200, 100), {55, 310}), At(5, 300, 200, 100));
    d.keyHeld = false;
    EXPECT_EQ(d.Move(At(6, 300, 200, 100), {56, 310}), At(0, 300, 200, 100));
}

TEST(SnapStep, KeyHeldFromTheStartThenReleased) {
    Drag d(At(300, 300, 200, 100));
    d.keyHeld = true;
    EXPECT_EQ(d.Move(At(301, 300, 200, 100), {351, 310}), At(301, 300, 200, 100));
    d.keyHeld = false;
    // The first processed step takes the cursor offset, so the drag goes on from here.
    EXPECT_EQ(d.Move(At(4, 300, 200, 100), {54, 310}), At(0, 300, 200, 100));
    EXPECT_EQ(d.Move(At(40, 300, 200, 100), {90, 310}), At(40, 300, 200, 100));
}

// The same drag as the two systems propose it: Windows from the drag start plus the whole
// cursor motion, Wine from the last rectangle the window accepted plus the motion since then.
TEST(SnapStep, WineAndWindowsProposalsGiveTheSameDrag) {
    const SnapRect start = At(300, 300, 200, 100);
    const SnapPoint press = {360, 315};
    // Towards the monitor's left edge, along it, then away; then onto another window's right
    // edge and along it.
    std::vector<SnapPoint> path;
    for (int x = 360; x >= 60; x -= 20)
        path.push_back({x, 315});
    for (int x = 66; x >= 56; x -= 1)
        path.push_back({x, 315});
    for (int x = 56; x <= 120; x += 4)
        path.push_back({x, 315 + (x - 56)});
    for (int x = 120; x <= 880; x += 40)
        path.push_back({x, 380});
    for (int x = 866; x <= 876; x += 1)
        path.push_back({x, 380 + (x - 866) * 3});

    auto run = [&](bool wine, std::vector<SnapRect>* proposals) {
        Drag d(start);
        d.Target({500, 150, 800, 700}); // its right edge at x = 800
        std::vector<SnapRect> out;
        SnapRect accepted = start;
        SnapPoint last = press;
        for (SnapPoint c : path) {
            const SnapRect prop = wine ? Offset(accepted, c.x - last.x, c.y - last.y)
                                       : Offset(start, c.x - press.x, c.y - press.y);
            proposals->push_back(prop);
            accepted = d.Move(prop, c);
            out.push_back(accepted);
            last = c;
        }
        return out;
    };
    std::vector<SnapRect> winProps, wineProps;
    const std::vector<SnapRect> windows = run(false, &winProps);
    const std::vector<SnapRect> wine = run(true, &wineProps);
    ASSERT_EQ(windows.size(), wine.size());
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(windows[i], wine[i]) << "step " << i;
    // The proposals did differ once a step had been snapped, so the test shows something.
    int differing = 0;
    for (size_t i = 0; i < winProps.size(); ++i)
        differing += !(winProps[i] == wineProps[i]);
    EXPECT_GT(differing, 10);
    // It snapped to the monitor edge, let go, then docked to the window's right edge.
    int flushLeft = 0, docked = 0;
    for (const SnapRect& r : windows) {
        flushLeft += r.left == 0;
        docked += r.left == 800;
    }
    EXPECT_GT(flushLeft, 3);
    EXPECT_GT(docked, 3);
    EXPECT_EQ(windows.back().left, 876 - 60); // beyond the distance it follows the cursor
}

TEST(SnapStep, DocksToAVisibleEdgeAndSlidesFlushWithItsCorner) {
    Drag d(At(300, 300, 200, 100));
    d.Target({500, 200, 800, 400});
    // Left edge 4 px right of the target's right edge, top 3 px below its top corner.
    EXPECT_EQ(DragTo(&d, 804, 203), At(800, 200, 200, 100));
}

TEST(SnapStep, NoCornerSlideWhenTheCornerIsHidden) {
    Drag d(At(300, 300, 200, 100));
    d.Target({500, 200, 800, 400}, 0x01u << 24); // right edge: its top corner is covered
    EXPECT_EQ(DragTo(&d, 804, 203), At(800, 203, 200, 100));
}

TEST(SnapStep, DockedBelowAlignsWithTheBottomLeftCorner) {
    Drag d(At(300, 300, 200, 100));
    d.Target({500, 200, 800, 400});
    // Top 2 px below the target's bottom, left edge 6 px right of its bottom-left corner.
    EXPECT_EQ(DragTo(&d, 506, 402), At(500, 400, 200, 100));
}

TEST(SnapStep, HiddenEdgesAndInsets) {
    // The target's right edge is hidden: no docking there.
    Drag hidden(At(300, 300, 200, 100));
    hidden.Target({500, 200, 800, 400}, kSnapEdgeHidden << 24);
    EXPECT_EQ(DragTo(&hidden, 804, 230), At(804, 230, 200, 100));
    // Only the lower half of the right edge is visible (start code 6): a window beside the
    // upper half does not dock, one that reaches the lower half does.
    Drag upper(At(300, 300, 200, 100));
    upper.Target({500, 200, 800, 400}, 0x06u << 24);
    EXPECT_EQ(DragTo(&upper, 804, 150), At(804, 150, 200, 100)); // y 150-250, visible from 300
    Drag lower(At(300, 300, 200, 100));
    lower.Target({500, 200, 800, 400}, 0x06u << 24);
    EXPECT_EQ(DragTo(&lower, 804, 250), At(800, 250, 200, 100)); // y 250-350
    // Code 0 at the end lets a window that overshoots the corner by less than a dock.
    Drag past(At(300, 300, 200, 100));
    past.Target({500, 200, 800, 400});
    EXPECT_EQ(DragTo(&past, 804, 405), At(800, 400, 200, 100)); // and onto the bottom edge
    Drag far(At(300, 300, 200, 100));
    far.Target({500, 200, 800, 400});
    EXPECT_EQ(DragTo(&far, 804, 410), At(804, 410, 200, 100));
}

TEST(SnapStep, HigherTargetWinsOnEqualDistances) {
    Drag d(At(300, 300, 200, 100));
    d.Target({500, 200, 796, 400}); // right edge 4 px left of the window
    d.Target({500, 200, 804, 400}); // 4 px inside it
    EXPECT_EQ(DragTo(&d, 800, 250), At(796, 250, 200, 100));
}

TEST(SnapStep, InsideSnappingUsesHalfTheDistance) {
    const SnapRect target = {500, 200, 1300, 900};
    for (int32_t left : {503, 504, 505, 506}) {
        Drag inside(At(300, 300, 200, 100), 10, Snap | SnapInside);
        inside.Target(target);
        const int32_t want = left < 505 ? 500 : left; // t = 5, strict
        EXPECT_EQ(DragTo(&inside, left, 500).left, want) << left;
        Drag outside(At(300, 300, 200, 100), 10, Snap);
        outside.Target(target);
        EXPECT_EQ(DragTo(&outside, left, 500).left, left) << left;
    }
    // A distance of 1 leaves inside snapping off (t = 0).
    Drag one(At(300, 300, 200, 100), 1, Snap | SnapInside);
    one.Target(target);
    EXPECT_EQ(DragTo(&one, 500, 500).left, 500);
    EXPECT_EQ(DragTo(&one, 501, 500).left, 501);
}

TEST(SnapStep, ResultThatLeavesTheAreaFallsBack) {
    // The window hangs 3 px into the monitor; the target's right edge just beyond the monitor
    // would pull it out entirely.
    Drag d(At(300, 300, 200, 100));
    d.Target({1700, 400, 1924, 800});
    EXPECT_EQ(DragTo(&d, 1917, 500), At(1917, 500, 200, 100));
    // Pulled to a target edge that keeps it on the monitor, it snaps.
    Drag in(At(300, 300, 200, 100));
    in.Target({1700, 400, 1915, 800});
    EXPECT_EQ(DragTo(&in, 1917, 500), At(1915, 500, 200, 100));
}

TEST(SnapStep, MoveThatChangesTheSizeTakesTheOffsetAgain) {
    Drag d(At(300, 300, 200, 100));
    d.Move(At(301, 300, 200, 100), {351, 310});
    // The application made itself bigger; the cursor now grabs it 20 px from its left edge.
    EXPECT_EQ(d.Move(At(400, 300, 300, 150), {420, 310}), At(400, 300, 300, 150));
    EXPECT_EQ(d.Move(At(0, 0, 300, 150), {28, 310}), At(0, 300, 300, 150));
}

TEST(SnapStep, SizingSnapsTheDraggedEdgeOnly) {
    Drag d(At(300, 300, 200, 100));
    d.Target({800, 0, 1000, 1000});
    // Right edge dragged to 4 px before the target's left edge; the left edge is 3 px from
    // another candidate but is not being dragged.
    d.Target({0, 0, 303, 1000});
    EXPECT_EQ(d.Size(2, {306, 300, 796, 400}), SnapRect({306, 300, 800, 400}));
}

TEST(SnapStep, SizingStopsAtTheMinimumTrackSize) {
    const SnapTrack track = {{200, 100}, {0, 0}};
    Drag d(At(300, 300, 220, 200), 10, Snap, 0, 0, {}, track);
    d.Target({100, 300, 325, 500}); // its right edge at 325
    // The left edge dragged to 318 (width 202); snapping to 325 would leave 195.
    EXPECT_EQ(d.Size(1, {318, 300, 520, 500}), SnapRect({320, 300, 520, 500}));
    // Without the limit it snaps flush.
    Drag free(At(300, 300, 220, 200));
    free.Target({100, 300, 325, 500});
    EXPECT_EQ(free.Size(1, {318, 300, 520, 500}), SnapRect({325, 300, 520, 500}));
}

TEST(SnapStep, SizingStopsAtTheMaximumTrackSize) {
    const SnapTrack track = {{0, 0}, {400, 300}};
    Drag d(At(300, 300, 390, 200), 10, Snap, 0, 0, {}, track);
    d.Target({703, 0, 900, 1000});
    EXPECT_EQ(d.Size(2, {300, 300, 697, 500}), SnapRect({300, 300, 700, 500}));
}

TEST(SnapStep, SizingLimitsApplyToTheWindowRectangleNotItsVisibleBounds) {
    // Compositor bounds: an invisible frame of 7 px left, right and bottom.
    const SnapRect wr = At(300, 300, 220, 200);
    const SnapRect bounds = {307, 300, 513, 493};
    const SnapTrack track = {{200, 100}, {0, 0}};
    Drag d(wr, 10, Snap | SnapRgn, 0, kSnapBoundsFrame, bounds, track);
    d.Target({100, 300, 330, 500});
    // Left edge at 318 (bounds at 325); the target edge at 330 would leave a window of 197.
    const SnapRect r = d.Size(1, {318, 300, 520, 500});
    EXPECT_EQ(r.right - r.left, 200);
}

TEST(SnapStep, SizingTableOfNoOps) {
    Drag d(At(300, 300, 200, 100));
    // The first WM_SIZING often repeats the start rectangle.
    SnapStepInput same{kSnapSizing, 2, At(300, 300, 200, 100), false, {}, {}, false, kScreen};
    SnapRect out{};
    EXPECT_FALSE(SnapStep(&d.s, same, &out));
    // No edge (a border drag without direction) and codes beyond the WMSZ range pass.
    for (uint32_t edge : {0u, 9u, 10u, 0xFFFFFFFFu}) {
        SnapStepInput in{kSnapSizing, edge, At(5, 300, 200, 100), false, {}, {}, false, kScreen};
        EXPECT_FALSE(SnapStep(&d.s, in, &out)) << edge;
    }
}

TEST(SnapStep, CompositorBoundsKeepTheInvisibleFrameAgainstTheMonitor) {
    const SnapRect wr = At(300, 300, 214, 107);
    const SnapRect bounds = {307, 300, 507, 400};
    Drag d(wr, 10, Snap | SnapRgn, 0, kSnapBoundsFrame, bounds);
    d.Target({500, 600, 800, 800});
    d.Move(Offset(wr, 1, 0), {351, 310});
    // Window rectangle 4 px from the left, visible top 5 px from the top.
    EXPECT_EQ(d.Move(At(4, 5, 214, 107), {54, 15}), At(0, 0, 214, 107));
    // Against a window the visible bounds dock: bounds left 804 -> 800.
    EXPECT_EQ(d.Move(At(797, 650, 214, 107), {847, 660}), At(793, 650, 214, 107));
}

TEST(SnapStep, RegionBoundsMeasureFromTheVisibleShape) {
    const SnapRect wr = At(300, 300, 200, 100);
    const SnapRect bounds = {320, 310, 480, 390}; // a round window inside its rectangle
    Drag d(wr, 10, Snap | SnapRgn, 0, kSnapBoundsRegion, bounds);
    d.Move(Offset(wr, 1, 0), {351, 310});
    // Visible left edge 5 px from the monitor: the window rectangle goes to -20.
    EXPECT_EQ(d.Move(At(-15, 500, 200, 100), {35, 510}), At(-20, 500, 200, 100));
    // Without SnapRgn the bounds are ignored.
    Drag plain(wr, 10, Snap, 0, kSnapBoundsRegion, bounds);
    plain.Move(Offset(wr, 1, 0), {351, 310});
    EXPECT_EQ(plain.Move(At(-15, 500, 200, 100), {35, 510}), At(-15, 500, 200, 100));
}

struct PrepareCase {
    const char* name;
    uint32_t merged;
    int32_t threshold;
    bool otherSubclassed;
    uint32_t style;
    bool prepared;
};

constexpr uint32_t kPopup = 0x80000000;

const PrepareCase kPrepareCases[] = {
    {"top-level window", Snap, 10, false, kPopup | kSnapWsThickFrame, true},
    {"plain child control", Snap, 10, false, kSnapWsChild, false},
    {"child with a thick frame", Snap, 10, false, kSnapWsChild | kSnapWsThickFrame, true},
    {"child dialog with a caption", Snap, 10, false, kSnapWsChild | kSnapWsDlgFrame, true},
    {"child with a frame, NoSnapChildWnd", Snap | NoSnapChildWnd, 10, false,
     kSnapWsChild | kSnapWsThickFrame, false},
    {"snapping off", SizeTip, 10, false, 0, false},
    {"distance 0", Snap, 0, false, 0, false},
    {"another window of the process is snapping", Snap, 10, true, 0, false},
};

class PrepareTable : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareTable, Decision) {
    const PrepareCase& c = GetParam();
    EXPECT_EQ(SnapShouldPrepare(c.merged, c.threshold, c.otherSubclassed, c.style), c.prepared)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Snap, PrepareTable, ::testing::ValuesIn(kPrepareCases));

TEST(SnapStep, ChildSnapsToItsParentsClientArea) {
    const uint32_t style = kSnapWsChild | kSnapWsThickFrame;
    const SnapRect client = {100, 100, 700, 600};
    Drag d(At(300, 300, 200, 100), 10, Snap, style);
    d.area = client;
    EXPECT_EQ(DragTo(&d, 104, 596 - 100), At(100, 500, 200, 100));
}

TEST(SnapStep, ChildWithRegionMeasuresTheClientFromItsWindowRectangle) {
    const uint32_t style = kSnapWsChild | kSnapWsThickFrame;
    const SnapRect client = {100, 100, 700, 600};
    const SnapRect wr = At(300, 300, 200, 100);
    const SnapRect bounds = {310, 300, 490, 400};
    // Visible bounds against the client edge.
    Drag vis(wr, 10, Snap | SnapRgn, style, kSnapBoundsRegion, bounds);
    vis.area = client;
    EXPECT_EQ(DragTo(&vis, 95, 300).left, 90);
    // NoSnapRgnClient: the window rectangle against the client edge.
    Drag win(wr, 10, Snap | SnapRgn | NoSnapRgnClient, style, kSnapBoundsRegion, bounds);
    win.area = client;
    EXPECT_EQ(DragTo(&win, 95, 300).left, 100);
}

TEST(SnapStep, FirstMoveStepUsesTheMessagePositionWhileTheButtonIsDown) {
    SnapSession s;
    SnapSessionBegin(&s, Snap, 10, 0, At(300, 300, 200, 100), 0, {}, {});
    // The message that started the step was at (351, 310); the cursor has gone on since.
    SnapStepInput first{kSnapMoving, 0,      At(301, 300, 200, 100), false, {361, 310}, {351, 310},
                        true,        kScreen};
    SnapRect out{};
    ASSERT_TRUE(SnapStep(&s, first, &out));
    EXPECT_EQ(s.cursorOffset.x, 50);
    // Keyboard moves (button up) take the cursor itself.
    SnapSessionBegin(&s, Snap, 10, 0, At(300, 300, 200, 100), 0, {}, {});
    first.leftButton = false;
    ASSERT_TRUE(SnapStep(&s, first, &out));
    EXPECT_EQ(s.cursorOffset.x, 60);
}

TEST(SnapStep, FlagsAndThreshold) {
    EXPECT_TRUE(SnapMoveSizeWatched(SizeTip));
    EXPECT_TRUE(SnapMoveSizeWatched(MoveAlpha));
    EXPECT_FALSE(SnapMoveSizeWatched(SnapInside | SnapRgn | 0x000A0000));
    EXPECT_EQ(SnapThreshold(0x050A0001), 10);
    const uint32_t wnd = Snap | SnapRgn | MoveAlpha | 0x000A0000;
    EXPECT_EQ(SnapMergeFlags(wnd, false, 0), wnd);
    // A matching rule decides Snap, SnapInside, MoveAlpha, SizeAlpha and NoSnapTarget only.
    EXPECT_EQ(SnapMergeFlags(wnd, true, SnapInside | NoSnapTarget | SnapHide | 0x00320000),
              SnapRgn | 0x000A0000 | SnapInside | NoSnapTarget);
}

TEST(SnapStep, ExtremeInputStaysDefined) {
    Drag d(At(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 255, Snap | SnapInside | SnapRgn, 0,
           kSnapBoundsFrame, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
           {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}});
    d.Target({-kSnapCoordLimit, -kSnapCoordLimit, kSnapCoordLimit, kSnapCoordLimit});
    d.area = {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX};
    SnapRect r = d.Move({INT32_MIN, 0, INT32_MAX, 5}, {INT32_MAX, INT32_MIN});
    r = d.Move({INT32_MAX, 0, INT32_MIN, 5}, {INT32_MIN, INT32_MAX});
    for (uint32_t edge = 1; edge <= 8; ++edge)
        r = d.Size(edge, {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN});
    (void)r; // UBSan checks the arithmetic
}

} // namespace

namespace {

struct MonitorCase {
    const char* name;
    SnapPoint p;
    bool known;
    SnapRect want;
};

// Two monitors side by side, the second one higher; the screen is the first.
TEST(SnapMonitorArea, FirstMonitorHoldingThePointOrTheScreen) {
    SnapMonitors m{};
    m.count = 2;
    m.rect[0] = {0, 0, 1920, 1080};
    m.rect[1] = {1920, -200, 3200, 824};
    m.screen = {0, 0, 1920, 1080};
    const MonitorCase cases[] = {
        {"on the first", {10, 10}, true, {0, 0, 1920, 1080}},
        {"right and bottom edges are outside", {1919, 1079}, true, {0, 0, 1920, 1080}},
        {"on the second", {1920, -200}, true, {1920, -200, 3200, 824}},
        {"below the second: on none, the screen", {2000, 900}, true, {0, 0, 1920, 1080}},
        {"far away: the screen", {-5000, 0}, true, {0, 0, 1920, 1080}},
    };
    for (const MonitorCase& c : cases) {
        SnapRect got{};
        ASSERT_EQ(SnapMonitorArea(m, c.p, &got), c.known) << c.name;
        EXPECT_EQ(got.left, c.want.left) << c.name;
        EXPECT_EQ(got.top, c.want.top) << c.name;
        EXPECT_EQ(got.right, c.want.right) << c.name;
        EXPECT_EQ(got.bottom, c.want.bottom) << c.name;
    }
    m.count = -1;
    SnapRect got;
    EXPECT_FALSE(SnapMonitorArea(m, {10, 10}, &got)) << "not known: the caller asks the system";
}

} // namespace
