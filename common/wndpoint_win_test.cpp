// The point searches over real windows of another process (the probe).
#include <gtest/gtest.h>

#include "common/wndutil.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

class WndPointWin : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(probe_.Start()) << "probe.exe did not start"; }
    // A topmost frame without caption at (200,150)-(600,450), so nothing else covers it.
    HWND Frame(int thread = 0) {
        HWND h =
            probe_.CreateTop({200, 150, 600, 450}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, thread);
        EXPECT_TRUE(h);
        return h;
    }
    // Waits until the windows have painted and their thread is idle, so the 20 ms hit tests of
    // the searches do not meet a probe still busy with its first paint.
    void Settle(std::initializer_list<HWND> wnds) {
        for (HWND h : wnds) {
            EXPECT_TRUE(probe_.WaitMessage(h, WM_PAINT, 2000)) << "no first paint";
            EXPECT_TRUE(IsWndResponding(h, 2000));
        }
    }
    // A loaded machine now and then keeps the probe from answering a 20 ms hit test, which
    // ends a search early, as it should. Such a run is repeated, up to three times; a wrong
    // answer comes back every time.
    static HWND Real(POINT p, HWND want) {
        HWND got = nullptr;
        for (int i = 0; i < 3 && (got = RealWndFromPoint(p)) != want; ++i) {
        }
        return got;
    }
    static HWND Under(HWND parent, POINT p, HWND skip, UINT flags, HWND want) {
        HWND got = nullptr;
        for (int i = 0; i < 3 && (got = WndFromPointEx(parent, p, skip, flags)) != want; ++i) {
        }
        return got;
    }
    static POINT At(HWND h, int dx, int dy) {
        RECT r;
        GetWindowRect(h, &r);
        return {r.left + dx, r.top + dy};
    }
    Probe probe_;
};

TEST_F(WndPointWin, GroupBoxAnsweringTransparentYieldsTheControlBeneath) {
    HWND frame = Frame();
    // Created first, so it lies above the controls in the Z order, as in a dialog.
    HWND group = probe_.CreateChild(frame, {20, 20, 380, 280}, 10, L"BUTTON",
                                    WS_CHILD | WS_VISIBLE | BS_GROUPBOX, probe::PF_TRANSPARENT);
    HWND button = probe_.CreateChild(frame, {40, 60, 200, 100}, 11);
    ASSERT_TRUE(group && button);
    Settle({frame, group, button});
    POINT over = At(button, 10, 10);
    // Across processes WindowFromPoint does not ask the group box.
    ASSERT_EQ(WindowFromPoint(over), group);
    EXPECT_EQ(Real(over, button), button);
    // Over the empty part of the box nothing beneath answers: the box stays.
    EXPECT_EQ(Real(At(group, 300, 200), group), group);
    // A window answering HTCLIENT is taken as it is.
    EXPECT_EQ(Real(At(frame, 5, 5), frame), frame);
    // A disabled control is passed over.
    EnableWindow(button, FALSE);
    EXPECT_EQ(Real(over, group), group);
}

TEST_F(WndPointWin, CircularRegionMissesTheCorners) {
    HWND frame = Frame();
    HWND round = probe_.CreateChild(frame, {100, 100, 200, 200}, 20, kProbeClass,
                                    WS_CHILD | WS_VISIBLE, probe::PF_ELLIPSE);
    ASSERT_TRUE(round);
    Settle({frame, round});
    for (POINT corner : {At(round, 2, 2), At(round, 97, 2), At(round, 2, 97), At(round, 97, 97)}) {
        EXPECT_EQ(Under(frame, corner, nullptr, WFP_VISIBLE, frame), frame);
        EXPECT_EQ(Real(corner, frame), frame);
    }
    EXPECT_EQ(Under(frame, At(round, 50, 50), nullptr, WFP_VISIBLE, round), round);
    EXPECT_EQ(Under(frame, At(round, 50, 2), nullptr, WFP_VISIBLE, round), round);
}

TEST_F(WndPointWin, ChildPartlyOutsideItsParentsClientArea) {
    // A captioned frame: a child placed at client y -10 reaches up into the caption.
    HWND frame =
        probe_.CreateTop({200, 150, 600, 450}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOPMOST);
    ASSERT_TRUE(frame);
    HWND high = probe_.CreateChild(frame, {50, -10, 150, 40}, 30);
    ASSERT_TRUE(high);
    Settle({frame, high});
    RECT client;
    GetClientRect(frame, &client);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT hr;
    GetWindowRect(high, &hr);
    ASSERT_LT(hr.top, client.top);
    EXPECT_EQ(Under(frame, {hr.left + 5, client.top - 3}, nullptr, WFP_VISIBLE, frame), frame);
    EXPECT_EQ(Under(frame, {hr.left + 5, client.top + 3}, nullptr, WFP_VISIBLE, high), high);

    // A grandchild sticking out of its parent to the right.
    HWND panel = probe_.CreateChild(frame, {200, 100, 300, 200}, 31);
    HWND wide = probe_.CreateChild(panel, {50, 20, 180, 60}, 32);
    ASSERT_TRUE(panel && wide);
    Settle({panel, wide});
    POINT inside = At(wide, 10, 10), outside = At(wide, 120, 10);
    EXPECT_EQ(Under(frame, inside, nullptr, WFP_VISIBLE, wide), wide);
    EXPECT_EQ(Under(frame, outside, nullptr, WFP_VISIBLE, frame), frame);
    EXPECT_EQ(Real(outside, frame), frame); // the system clips it the same way
}

TEST_F(WndPointWin, HalfOpenRectangles) {
    HWND frame = Frame();
    HWND child = probe_.CreateChild(frame, {100, 100, 200, 200}, 40);
    ASSERT_TRUE(child);
    Settle({frame, child});
    RECT f, c;
    GetWindowRect(frame, &f);
    GetWindowRect(child, &c);
    struct Case {
        POINT p;
        HWND want;
    } cases[] = {
        {{c.left, c.top}, child},         {{c.right - 1, c.bottom - 1}, child},
        {{c.right, c.top}, frame},        {{c.left, c.bottom}, frame},
        {{f.left, f.top}, frame},         {{f.right - 1, f.bottom - 1}, frame},
        {{f.right, f.top + 10}, nullptr}, {{f.left + 10, f.bottom}, nullptr},
        {{f.left - 1, f.top}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p.x << "," << k.p.y);
        EXPECT_EQ(Under(frame, k.p, nullptr, WFP_VISIBLE, k.want), k.want);
    }
    // The skipped child is never matched.
    EXPECT_EQ(Under(frame, {c.left, c.top}, child, WFP_VISIBLE, frame), frame);
}

TEST_F(WndPointWin, TopLevelSearchPassesClickThroughWindows) {
    HWND lower = Frame();
    WindowParams s;
    s.rect = {250, 200, 550, 400};
    s.style = WS_POPUP | WS_VISIBLE;
    s.exStyle = WS_EX_TOPMOST | WS_EX_TRANSPARENT;
    s.flags = probe::PF_LAYERED_ALPHA;
    s.alpha = 128;
    HWND through = probe_.Create(s);
    ASSERT_TRUE(through);
    Settle({lower, through});
    POINT p = At(through, 50, 50);
    EXPECT_EQ(Under(nullptr, p, nullptr, WFP_VISIBLE, through), through);
    EXPECT_EQ(Under(nullptr, p, nullptr, WFP_VISIBLE | WFP_NOCLICKTHROUGH, lower), lower);
    EXPECT_EQ(Under(nullptr, p, nullptr, WFP_VISIBLE | WFP_NOTRANSPARENT, lower), lower);
    EXPECT_EQ(Under(nullptr, p, through, WFP_VISIBLE, lower), lower);
}

TEST_F(WndPointWin, SlowHitTestEndsTheSearchWithTheMatchSoFar) {
    HWND frame = Frame();
    HWND panel = probe_.CreateChild(frame, {50, 50, 350, 250}, 50);
    HWND slow = probe_.CreateChild(panel, {50, 50, 150, 150}, 51);
    ASSERT_TRUE(panel && slow);
    Settle({frame, panel, slow});
    POINT p = At(slow, 10, 10);
    ASSERT_EQ(Under(frame, p, nullptr, WFP_VISIBLE, slow), slow);
    // The inner child takes 1.5 s over each hit test: the search waits 20 ms for it.
    ASSERT_TRUE(probe_.Delay(slow, WM_NCHITTEST, 1500));
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WndFromPointEx(frame, p, nullptr, WFP_VISIBLE), panel);
    EXPECT_LT(GetTickCount64() - start, 1000u);
    // Let the probe thread catch up before the next send.
    ASSERT_TRUE(probe_.ClearRules(slow));
    EXPECT_TRUE(WaitUntil([&] { return IsWndResponding(slow, 100) != FALSE; }, 5000));
    EXPECT_EQ(Under(frame, p, nullptr, WFP_VISIBLE, slow), slow);
}

TEST_F(WndPointWin, HungThreadStopsNoSearch) {
    // In thread 1 of the probe, so its control window keeps answering.
    HWND frame = Frame(1);
    HWND child =
        probe_.CreateChild(frame, {50, 50, 150, 150}, 60, kProbeClass, WS_CHILD | WS_VISIBLE, 0, 1);
    ASSERT_TRUE(child);
    Settle({frame, child});
    POINT p = At(child, 10, 10);
    ASSERT_TRUE(IsWndResponding(frame, 100));
    ASSERT_TRUE(probe_.HangThread(1, 3000));
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(IsWndResponding(frame, 100));
    // No hit test answers: the child search falls back on the parent's rectangle, the top-level
    // search finds nothing, and RealWndFromPoint keeps what WindowFromPoint found.
    EXPECT_EQ(WndFromPointEx(frame, p, nullptr, WFP_VISIBLE), frame);
    EXPECT_EQ(WndFromPointEx(nullptr, p, nullptr, WFP_VISIBLE), nullptr);
    EXPECT_EQ(RealWndFromPoint(p), child);
    EXPECT_EQ(WndFromPointEx(frame, p, nullptr, WFP_VISIBLE | WFP_NOHITTEST), child);
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_TRUE(WaitUntil([&] { return IsWndResponding(frame, 100) != FALSE; }, 6000));
}

TEST_F(WndPointWin, TopLevelWndWalksUpToTheFirstNonChild) {
    HWND frame = Frame();
    HWND panel = probe_.CreateChild(frame, {50, 50, 350, 250}, 70);
    HWND inner = probe_.CreateChild(panel, {10, 10, 50, 50}, 71);
    ASSERT_TRUE(inner);
    WindowParams owned;
    owned.style = WS_POPUP | WS_VISIBLE;
    owned.rect = {650, 150, 700, 200};
    owned.parent = frame; // owner, not parent
    HWND popup = probe_.Create(owned);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetTopLevelWnd(inner), frame);
    EXPECT_EQ(GetTopLevelWnd(panel), frame);
    EXPECT_EQ(GetTopLevelWnd(frame), frame);
    EXPECT_EQ(GetTopLevelWnd(popup), popup);
    EXPECT_EQ(GetTopLevelWnd(nullptr), nullptr);
}

} // namespace
