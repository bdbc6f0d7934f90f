// The scroll tip and the size tip end to end: the real Kelo64.exe with its hooks, a probe
// window of another program dragged by injected input.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "main/kelo_fixture_win_test.h"
#include "tests/harness/harness.h"

using namespace harness;

namespace {

constexpr UINT kGetMsgReport = 0x8015;
constexpr UINT kCallWndReport = 0x8016;

class Tips : public KeloFixture {
  protected:
    // The main program's visible top-level window of this class.
    HWND TipOf(const wchar_t* cls) {
        for (HWND h : WindowsOfProcess(kelo.pid(), true))
            if (ClassOf(h) == cls) return h;
        return nullptr;
    }
    // Drags the held thumb to dy below where it was taken; true once w was told of the move.
    bool DragTo(HWND w, POINT thumb, int dy) {
        const int64_t mark = probe.Mark();
        return MouseMove(thumb.x, thumb.y + dy) &&
               probe.WaitMessage(w, WM_VSCROLL, kWait, nullptr, mark,
                                 [](const Msg& m) { return LOWORD(m.wParam) == SB_THUMBTRACK; });
    }
    // A probe window in front with its own vertical bar (0 ... 99, page 10), its thumb taken
    // at *thumb and dragged 60 pixels down, the button held.
    HWND ThumbDragged(POINT* thumb, RECT rect = {300, 150, 600, 550}) {
        WindowParams params;
        params.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE;
        params.rect = rect;
        params.flags = probe::PF_SCROLLS;
        params.vscroll = {SB_VERT, 0, 99, 10, 0};
        HWND w = probe.Create(params);
        RECT client;
        if (!w || !Foreground(w) || !GetClientRect(w, &client)) return nullptr;
        POINT origin = {0, 0};
        ClientToScreen(w, &origin);
        *thumb = {origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                  origin.y + GetSystemMetrics(SM_CYVSCROLL) + 4};
        if (!MouseMove(thumb->x, thumb->y) || !MouseButton(kLeft, true) || !DragTo(w, *thumb, 60))
            return nullptr;
        return w;
    }
    // A picture of what a person sees: the windows' rectangles with a margin, as PNG.
    static void Shot(const wchar_t* name, HWND a, HWND b) {
        RECT ra;
        RECT rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        RECT area;
        UnionRect(&area, &ra, &rb);
        InflateRect(&area, 20, 20);
        EXPECT_TRUE(SaveScreenPng(ArtefactDir() + name, area)) << "screenshot";
    }
};

// Dragging the thumb of a window's own vertical bar; a right click during the drag shows the
// position, and the tip follows.
TEST_F(Tips, ScrollTipShowsAndFollowsTheThumb) {
    StartWith("[FLAGS]\r\nMainFlag=0x05038004\r\n"); // with ScrollTip
    POINT thumb = {};
    HWND w = ThumbDragged(&thumb);
    ASSERT_NE(w, nullptr);
    Settle();
    EXPECT_EQ(TipOf(L"ScrollTipWnd"), nullptr) << "no tip before the right click";

    ASSERT_TRUE(MouseButton(kRight, true));
    ASSERT_TRUE(MouseButton(kRight, false));
    HWND tip = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tip = TipOf(L"ScrollTipWnd")) != nullptr; }, kWait));
    // The text is the position the probe's bar shows, over the last reachable position + 1
    // (99 - 10 + 1). Wine keeps a window's own scroll bar state inside its process, so there
    // the main program cannot ask for the range and shows the position alone; the range is
    // expected as this process can ask for it too.
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    const std::wstring last = GetScrollInfo(w, SB_VERT, &si) ? L"/90" : L"";
    auto tipShows = [&](int pos) { return TextOf(tip) == std::to_wstring(pos) + last; };
    int pos = probe.ScrollPos(w, SB_VERT);
    ASSERT_GT(pos, 0);
    EXPECT_TRUE(WaitUntil([&] { return tipShows(pos); }, kWait)) << TextOf(tip) << " at " << pos;

    // Its bottom-right corner sits on the middle of the bar, half a bar inside the right edge.
    RECT wr;
    RECT tr;
    ASSERT_TRUE(GetWindowRect(w, &wr) && GetWindowRect(tip, &tr));
    EXPECT_EQ(tr.right, wr.right - GetSystemMetrics(SM_CXVSCROLL) / 2);
    EXPECT_EQ(tr.bottom, wr.top + (wr.bottom - wr.top) / 2);
    EXPECT_GT(tr.right - tr.left, 10);
    EXPECT_GT(tr.bottom - tr.top, 8);
    EXPECT_EQ(GetForegroundWindow(), w) << "the tip never takes the activation";

    ASSERT_TRUE(DragTo(w, thumb, 200));
    int later = probe.ScrollPos(w, SB_VERT);
    ASSERT_GT(later, pos);
    EXPECT_TRUE(WaitUntil([&] { return tipShows(later); }, kWait))
        << TextOf(tip) << " at " << later;
    Settle();
    PumpFor(200);
    Shot(L"scroll_tip.png", w, tip);

    ASSERT_TRUE(MouseButton(kLeft, false));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(tip); }, kWait)) << "the end of the drag ends it";
}

// The thumb of a scroll-bar control: its range is asked from its program with a bound, so the
// tip shows the position over the last reachable position + 1; the corner sits on the centre
// of the control.
TEST_F(Tips, ScrollTipOfAScrollBarControl) {
    StartWith("[FLAGS]\r\nMainFlag=0x05038004\r\n"); // with ScrollTip
    HWND w = Front({300, 150, 600, 550});
    ASSERT_NE(w, nullptr);
    HWND bar = probe.CreateChild(w, {250, 10, 270, 350}, 7, L"ScrollBar",
                                 WS_CHILD | WS_VISIBLE | SBS_VERT);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(probe.Scroll(bar, SB_CTL, 0, 99, 10, 0));
    RECT br;
    ASSERT_TRUE(GetWindowRect(bar, &br));
    const POINT thumb = {(br.left + br.right) / 2, br.top + GetSystemMetrics(SM_CYVSCROLL) + 4};
    ASSERT_TRUE(MouseMove(thumb.x, thumb.y));
    ASSERT_TRUE(MouseButton(kLeft, true));
    const int64_t start = probe.Mark();
    // The last track position, as the control told its parent.
    auto track = [&] {
        int pos = -1;
        for (const Msg& v : probe.Messages(start, w, WM_VSCROLL))
            if (LOWORD(v.wParam) == SB_THUMBTRACK) pos = HIWORD(v.wParam);
        return pos;
    };
    HWND tip = nullptr;
    auto tipShowsTrack = [&] {
        const int pos = track();
        return pos > 0 && TextOf(tip) == std::to_wstring(pos) + L"/90";
    };
    ASSERT_TRUE(DragTo(w, thumb, 100));
    ASSERT_TRUE(MouseButton(kRight, true));
    ASSERT_TRUE(MouseButton(kRight, false));
    ASSERT_TRUE(WaitUntil([&] { return (tip = TipOf(L"ScrollTipWnd")) != nullptr; }, kWait));
    EXPECT_TRUE(WaitUntil(tipShowsTrack, kWait)) << TextOf(tip) << " at " << track();
    const int first = track();
    ASSERT_TRUE(DragTo(w, thumb, 200));
    EXPECT_TRUE(WaitUntil([&] { return track() > first && tipShowsTrack(); }, kWait))
        << TextOf(tip) << " at " << track();
    RECT tr;
    ASSERT_TRUE(GetWindowRect(tip, &tr));
    EXPECT_EQ(tr.right, br.left + (br.right - br.left) / 2);
    EXPECT_EQ(tr.bottom, br.top + (br.bottom - br.top) / 2);
    Settle();
    PumpFor(200);
    Shot(L"scroll_tip_control.png", w, tip);
    ASSERT_TRUE(MouseButton(kLeft, false));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(tip); }, kWait));
}

// A drag whose window loses the capture (a menu took it, or its program let it go) ends with
// no final position: the tip ends all the same, with the button still held, a later right
// click shows no tip for the drag that is over, and the next drag has its tip.
TEST_F(Tips, ScrollTipEndsWhenTheDragLosesTheCapture) {
    StartWith("[FLAGS]\r\nMainFlag=0x05038004\r\n"); // with ScrollTip
    POINT thumb = {};
    HWND w = ThumbDragged(&thumb);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(MouseButton(kRight, true));
    ASSERT_TRUE(MouseButton(kRight, false));
    HWND tip = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tip = TipOf(L"ScrollTipWnd")) != nullptr; }, kWait));

    const int64_t mark = probe.Mark();
    ASSERT_TRUE(probe.ReleaseCapture(w));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(tip); }, kWait))
        << "the tip stays after the drag lost the capture";
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) < 0) << "the button is still held";
    // The probe's drag loop notices the lost capture at its next message, and ends.
    ASSERT_TRUE(MouseMove(thumb.x, thumb.y + 80));
    ASSERT_TRUE(probe.Flush(w));
    for (const Msg& m : probe.Messages(mark, w, WM_VSCROLL))
        EXPECT_NE(LOWORD(m.wParam), SB_THUMBPOSITION) << "the drag reported no final position";

    ASSERT_TRUE(MouseButton(kRight, true));
    ASSERT_TRUE(MouseButton(kRight, false));
    Quiet();
    EXPECT_EQ(TipOf(L"ScrollTipWnd"), nullptr) << "no tip for a drag that is over";
    ASSERT_TRUE(MouseButton(kLeft, false));

    // The next drag, of another window of that program, is one of its own.
    POINT next = {};
    ASSERT_NE(ThumbDragged(&next, {650, 150, 950, 550}), nullptr);
    ASSERT_TRUE(MouseButton(kRight, true));
    ASSERT_TRUE(MouseButton(kRight, false));
    EXPECT_TRUE(WaitUntil([&] { return TipOf(L"ScrollTipWnd") != nullptr; }, kWait))
        << "no tip for the next drag";
    ASSERT_TRUE(MouseButton(kLeft, false));
}

// The right-click report, posted as the message hook posts it, while no drag is tracked.
TEST_F(Tips, RightClickWithoutADragShowsNothing) {
    StartWith("[FLAGS]\r\nMainFlag=0x05038004\r\n"); // with ScrollTip
    PostMessageW(wnd, kGetMsgReport, MAKEWPARAM(WM_RBUTTONDOWN, MK_RBUTTON), MAKELPARAM(300, 300));
    Quiet();
    EXPECT_EQ(TipOf(L"ScrollTipWnd"), nullptr);
}

// The size reports of a border drag, posted as the call-window hook posts them (see the note
// at the end of this file): a tracking tooltip shows "W x H" during the move/size loop. With
// full-window drag only reports of an actual change renew it, otherwise every sizing step.
TEST_F(Tips, SizeTipShowsTheSizeWhileSizing) {
    HWND w = probe.CreateTop({200, 200, 500, 400});
    ASSERT_NE(w, nullptr);
    // The pointer on the right border, where a drag of it would hold it.
    ASSERT_TRUE(MouseMove(498, 300));
    BOOL wasFull = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &wasFull, 0);
    auto report = [&](UINT msg, WORD detail, LPARAM lParam) {
        PostMessageW(wnd, kCallWndReport, MAKEWPARAM(msg, detail), lParam);
        Settle();
    };
    auto size = [](int cx, int cy) { return static_cast<LPARAM>(MAKELONG(cx, cy)); };

    for (BOOL full : {TRUE, FALSE}) {
        SCOPED_TRACE(full ? "full-window drag" : "outline drag");
        // Wine reads a system parameter once per process: the main program starts after it.
        SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, full, nullptr, SPIF_UPDATEINIFILE);
        StopKelo(kelo);
        StartWith("[FLAGS]\r\nWndFlag=0x00001000\r\n"); // SizeTip, no snapping
        report(WM_SIZING, WMSZ_RIGHT, size(310, 200));
        EXPECT_EQ(TipOf(L"tooltips_class32"), nullptr) << "no tip outside a move/size loop";
        report(WM_ENTERSIZEMOVE, 0, reinterpret_cast<LPARAM>(w));
        report(WM_SIZING, WMSZ_RIGHT, size(310, 200));
        HWND tip = nullptr;
        ASSERT_TRUE(
            WaitUntil([&] { return (tip = TipOf(L"tooltips_class32")) != nullptr; }, kWait));
        EXPECT_EQ(TextOf(tip), L"310 x 200");
        report(WM_SIZING, WMSZ_RIGHT, size(320, 200));
        EXPECT_EQ(TextOf(tip), full ? L"310 x 200" : L"320 x 200");
        report(WM_WINDOWPOSCHANGED, WMSZ_RIGHT, size(320, 200));
        EXPECT_EQ(TextOf(tip), L"320 x 200");
        // The window as the reports say, the pointer on its right border.
        ASSERT_TRUE(probe.SetPos(w, nullptr, {200, 200, 600, 400}, SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(MouseMove(598, 300));
        report(WM_SIZING, WMSZ_RIGHT, size(400, 200));
        report(WM_WINDOWPOSCHANGED, WMSZ_RIGHT, size(400, 200));
        EXPECT_EQ(TextOf(tip), L"400 x 200");
        RECT tr;
        POINT cursor;
        ASSERT_TRUE(GetWindowRect(tip, &tr) && GetCursorPos(&cursor));
        EXPECT_LE(std::abs(tr.left - cursor.x), 32) << "near the pointer";
        EXPECT_LE(std::abs(tr.top - cursor.y), 32) << "near the pointer";
        if (full) {
            PumpFor(200);
            Shot(L"size_tip.png", w, tip);
        }
        report(WM_EXITSIZEMOVE, 0, reinterpret_cast<LPARAM>(w));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(tip); }, kWait))
            << "the end of the loop ends it";
    }
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, wasFull, nullptr, SPIF_UPDATEINIFILE);
    EXPECT_TRUE(kelo.Running());
}

// A real border drag is not used above: under Wine 8 here, a move/size loop that starts after
// another main program ran in the same session makes Wine's explorer.exe die of an X
// BadWindow error (X_UnmapWindow on its first window), and the probe with it. The hook side
// of the size reports has its own Wine tests with real drags.

} // namespace
