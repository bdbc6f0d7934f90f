// The target list as the enumeration builds it from real windows: probe windows of another
// process and regions set in this one, their Z order and what they hide.
#include "hook/snap/snap_targets_win.h"

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

using namespace harness;

namespace {

constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE;
// Wine activates a new window, and so raises it, a moment after it was created: a window that
// must lie above another one is made topmost, which no activation changes.
constexpr DWORD kAbove = WS_EX_TOPMOST;

// The entry of the list whose rectangle is r; -1 when none.
int Find(const SnapTargetList& list, const RECT& r) {
    for (int i = 0; i < list.count; ++i) {
        const SnapRect& t = list.rect[i];
        if (t.left == r.left && t.top == r.top && t.right == r.right && t.bottom == r.bottom)
            return i;
    }
    return -1;
}

class SnapTargets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        probe = new Probe();
        ASSERT_TRUE(probe->Start());
        // The window that "moves": it is never its own target.
        moving = probe->CreateTop({1100, 700, 1200, 780}, kPopup);
        ASSERT_NE(moving, nullptr);
    }
    static void TearDownTestSuite() {
        delete probe;
        probe = nullptr;
    }
    void TearDown() override {
        for (HWND h : made)
            probe->Destroy(h);
        made.clear();
    }
    HWND Popup(const RECT& r, DWORD exStyle = 0, uint32_t flags = 0) {
        WindowParams window;
        window.style = kPopup;
        window.exStyle = exStyle;
        window.rect = r;
        window.flags = flags;
        HWND h = probe->Create(window);
        if (h) made.push_back(h);
        return h;
    }
    static Probe* probe;
    static HWND moving;
    std::vector<HWND> made;
};
Probe* SnapTargets::probe = nullptr;
HWND SnapTargets::moving = nullptr;

// A target whose right half lies under a window above it: its top and bottom edges are visible
// from their left corner to the middle, its left edge entirely, its right edge not at all. A
// window wholly under the upper one is no target.
TEST_F(SnapTargets, EdgesHiddenByAWindowAbove) {
    const RECT target = {300, 300, 400, 400};
    const RECT buried = {360, 320, 390, 340};
    const RECT cover = {350, 250, 500, 450};
    ASSERT_TRUE(Popup(target) && Popup(buried) && Popup(cover, kAbove));
    SnapTargetList list;
    CollectSnapTargets(&list, Snap, moving, nullptr, nullptr);
    const int t = Find(list, target), c = Find(list, cover);
    ASSERT_GE(t, 0);
    ASSERT_GE(c, 0);
    EXPECT_LT(c, t) << "top of the Z order first";
    EXPECT_EQ(list.vis[t], 0x08003030u);
    EXPECT_EQ(list.vis[c], 0u);
    EXPECT_EQ(Find(list, buried), -1);
    EXPECT_EQ(Find(list, RectOfSnap(SnapRectOf({1100, 700, 1200, 780}))), -1)
        << "the moving window";

    // Without occlusion everything is stored with every edge visible.
    CollectSnapTargets(&list, Snap | SnapHide, moving, nullptr, nullptr);
    ASSERT_GE(Find(list, buried), 0);
    EXPECT_EQ(list.vis[Find(list, buried)], 0u);
    EXPECT_EQ(list.vis[Find(list, target)], 0u);
}

// A window that its rule keeps out is no target but still hides what lies below it.
TEST_F(SnapTargets, ExcludedWindowStillHides) {
    const RECT target = {300, 300, 400, 400};
    const RECT cover = {350, 250, 500, 450};
    HWND t = Popup(target);
    HWND c = Popup(cover, kAbove);
    ASSERT_TRUE(t && c);
    struct Ctx {
        HWND excluded;
        int asked;
    } ctx = {c, 0};
    auto excludes = [](HWND w, void* p) {
        Ctx* x = static_cast<Ctx*>(p);
        ++x->asked;
        return w == x->excluded;
    };
    SnapTargetList list;
    CollectSnapTargets(&list, Snap, moving, excludes, &ctx);
    EXPECT_GT(ctx.asked, 0);
    EXPECT_EQ(Find(list, cover), -1);
    ASSERT_GE(Find(list, target), 0);
    EXPECT_EQ(list.vis[Find(list, target)], 0x08003030u);
}

// With NoSnapLay a layered click-through window is no target, and layered windows hide nothing.
TEST_F(SnapTargets, LayeredClickThroughWithNoSnapLay) {
    const RECT target = {300, 300, 400, 400};
    const RECT cover = {350, 250, 500, 450};
    ASSERT_TRUE(Popup(target));
    ASSERT_TRUE(Popup(cover, kAbove | WS_EX_LAYERED | WS_EX_TRANSPARENT, probe::PF_LAYERED_ALPHA));
    SnapTargetList list;
    CollectSnapTargets(&list, Snap | NoSnapLay, moving, nullptr, nullptr);
    EXPECT_EQ(Find(list, cover), -1);
    ASSERT_GE(Find(list, target), 0);
    EXPECT_EQ(list.vis[Find(list, target)], 0u);
    // Without the bit it is a target like any other and hides the right half.
    CollectSnapTargets(&list, Snap, moving, nullptr, nullptr);
    EXPECT_GE(Find(list, cover), 0);
    EXPECT_EQ(list.vis[Find(list, target)], 0x08003030u);
}

// Snap bounds from the window region: a small circle inside a window of this process stands
// for it with the circle's bounding box, and a window without a region with its rectangle.
TEST_F(SnapTargets, RegionBounds) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeloSnapRegionTest";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"", kPopup, 600, 200, 200, 200, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    RECT r;
    EXPECT_EQ(GetWndRgnBounds(w, &r), 1) << "no region";
    EXPECT_EQ(GetSnapBounds(w, &r, FALSE), 1);
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.bottom, 400);

    HRGN circle = CreateEllipticRgn(40, 50, 100, 110);
    RECT box;
    GetRgnBox(circle, &box);
    ASSERT_TRUE(SetWindowRgn(w, circle, TRUE));
    EXPECT_EQ(GetWndRgnBounds(w, &r), COMPLEXREGION);
    ASSERT_EQ(GetSnapBounds(w, &r, FALSE), 1);
    EXPECT_EQ(r.left, 600 + box.left);
    EXPECT_EQ(r.top, 200 + box.top);
    EXPECT_EQ(r.right, 600 + box.right);
    EXPECT_EQ(r.bottom, 200 + box.bottom);

    SnapTargetList list;
    CollectSnapTargets(&list, Snap | SnapRgn | NoSnapDWM, moving, nullptr, nullptr);
    EXPECT_GE(Find(list, r), 0) << "stored with the circle's bounding box";
    DestroyWindow(w);
}

// A tall round window (its region has a band per few rows, far more than the collection
// takes as they are) hides what lies below its shape, not its bounding box: a window whose
// top-left corner lies in the box's corner, outside the ellipse, keeps every edge visible.
TEST_F(SnapTargets, TallRoundWindowHidesItsShape) {
    const RECT round = {300, 100, 500, 400};
    const RECT below = {490, 390, 700, 600};
    HWND r = Popup(round, kAbove, probe::PF_ELLIPSE);
    HWND b = Popup(below);
    ASSERT_TRUE(r && b);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(r, rgn), COMPLEXREGION);
    const DWORD bytes = GetRegionData(rgn, 0, nullptr);
    DeleteObject(rgn);
    ASSERT_GT((bytes - sizeof(RGNDATAHEADER)) / sizeof(RECT), 64u) << "more pieces than kept as is";
    SnapTargetList list;
    CollectSnapTargets(&list, Snap, moving, nullptr, nullptr);
    const int t = Find(list, below);
    ASSERT_GE(t, 0);
    EXPECT_EQ(list.vis[t], 0u);
}

// Children of one parent: only the moving window's siblings count, within the parent's client.
TEST_F(SnapTargets, SiblingsOfAChild) {
    HWND parent = Popup({100, 100, 500, 500});
    ASSERT_NE(parent, nullptr);
    HWND a = probe->CreateChild(parent, {10, 10, 110, 110}, 1);
    HWND b = probe->CreateChild(parent, {200, 200, 300, 300}, 2);
    HWND other = Popup({700, 100, 800, 200});
    ASSERT_TRUE(a && b && other);
    SnapTargetList list;
    CollectSnapTargets(&list, Snap, a, nullptr, nullptr);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.rect[0].left, 300);
    EXPECT_EQ(list.rect[0].top, 300);
}

TEST_F(SnapTargets, MonitorOfAPoint) {
    RECT r;
    ASSERT_EQ(GetMonitorRectFromPoint(&r, {10, 10}, FALSE), 1);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetMonitorRectFromPoint(&r, {-100000, -100000}, FALSE), 0);
}

// The monitors a move reads once give every step the area that asking the system gives: the
// monitor under the cursor, or the screen where there is none.
TEST_F(SnapTargets, MonitorsReadOnceAnswerAsTheSystem) {
    SnapMonitors m;
    ReadSnapMonitors(&m);
    ASSERT_GE(m.count, 1);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const POINT points[] = {{0, 0},          {10, 10},     {cx - 1, cy - 1}, {cx, cy},
                            {-1, 5},         {cx / 2, -1}, {cx / 2, cy},     {-100000, -100000},
                            {cx / 3, cy / 2}};
    for (const POINT& p : points) {
        RECT want;
        if (!GetMonitorRectFromPoint(&want, p, FALSE)) want = {0, 0, cx, cy};
        SnapRect got;
        ASSERT_TRUE(SnapMonitorArea(m, {p.x, p.y}, &got));
        EXPECT_EQ(got.left, want.left) << p.x << "," << p.y;
        EXPECT_EQ(got.top, want.top) << p.x << "," << p.y;
        EXPECT_EQ(got.right, want.right) << p.x << "," << p.y;
        EXPECT_EQ(got.bottom, want.bottom) << p.x << "," << p.y;
    }
}

} // namespace
