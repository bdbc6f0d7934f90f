// The call-window hook's reports, for real: probe windows in another process activated and
// scrolled by injected input, the hook installed from here with a recorder as its owner.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "common/config.h"
#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr UINT kCallWndMsg = 0x8016;

using CallWndDll = harness::HookExports;

class CallWndHook : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll"))) << "the DLL or an export is missing";
    }
    void SetUp() override {
        ASSERT_TRUE(probe.Start());
        owner = new MessageRecorder(kCallWndMsg);
        dll.UnHookCallWnd();
        ASSERT_EQ(dll.SetHookCallWnd(owner->hwnd(), kCallWndMsg, 0), 1);
    }
    void TearDown() override {
        MouseButton(kLeft, false);
        dll.UnHookCallWnd();
        dll.SetHookFlag(0, 0, 0, 0);
        delete owner;
        probe.Stop();
    }
    // Index of the first record from `from` on with this wParam (and lParam when given); -1.
    int FindRecord(WPARAM wParam, size_t from = 0) const {
        const auto& recs = owner->records();
        for (size_t i = from; i < recs.size(); ++i)
            if (recs[i].wParam == wParam) return static_cast<int>(i);
        return -1;
    }
    bool WaitRecord(WPARAM wParam, DWORD ms) {
        return WaitUntil([&] { return FindRecord(wParam) >= 0; }, ms);
    }

    static CallWndDll dll;
    Probe probe;
    MessageRecorder* owner = nullptr;
};
CallWndDll CallWndHook::dll;

// Activating a top-level window reports it with the activation flag.
TEST_F(CallWndHook, ActivationIsReported) {
    HWND w = probe.CreateTop({300, 300, 600, 500});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(probe.Foreground(w));
    const WPARAM want = MAKEWPARAM(WM_NCACTIVATE, 1);
    ASSERT_TRUE(WaitRecord(want, 2000));
    bool forW = false;
    for (const auto& r : owner->records())
        if (r.wParam == want && reinterpret_cast<HWND>(r.lParam) == w) forW = true;
    EXPECT_TRUE(forW);
}

// Dragging the thumb of a window's own vertical bar with ScrollTip: one start report with the
// bar, a report per SB_THUMBTRACK with the track position, then SB_THUMBPOSITION; none of it
// without ScrollTip.
TEST_F(CallWndHook, ThumbTrackingOfAStandardBar) {
    for (bool tip : {true, false}) {
        SCOPED_TRACE(tip ? "ScrollTip" : "off");
        owner->Clear();
        dll.SetHookFlag(tip ? ScrollTip : 0, 0, 0, 0);
        WindowParams window;
        window.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE;
        window.rect = {300, 200, 600, 600};
        window.flags = probe::PF_SCROLLS;
        window.vscroll = {SB_VERT, 0, 100, 10, 0};
        HWND w = probe.Create(window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(probe.Foreground(w));
        RECT client;
        ASSERT_TRUE(GetClientRect(w, &client));
        POINT origin = {0, 0};
        ClientToScreen(w, &origin);
        const POINT thumb = {origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                             origin.y + GetSystemMetrics(SM_CYVSCROLL) + 4};
        DWORD_PTR hit = 0;
        SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(thumb.x, thumb.y), SMTO_ABORTIFHUNG,
                            1000, &hit);
        ASSERT_EQ(hit, static_cast<DWORD_PTR>(HTVSCROLL));
        ASSERT_TRUE(MouseMove(thumb.x, thumb.y));
        int64_t mark = probe.Mark();
        ASSERT_TRUE(MouseButton(kLeft, true));
        for (int i = 1; i <= 4; ++i) {
            ASSERT_TRUE(MouseMove(thumb.x, thumb.y + 20 * i));
            ASSERT_TRUE(probe.WaitMessage(w, WM_VSCROLL, 2000, nullptr, mark, [](const Msg& m) {
                return LOWORD(m.wParam) == SB_THUMBTRACK;
            }));
            mark = probe.Mark();
        }
        ASSERT_TRUE(MouseButton(kLeft, false));
        ASSERT_TRUE(probe.WaitMessage(w, WM_VSCROLL, 2000, nullptr, mark, [](const Msg& m) {
            return LOWORD(m.wParam) == SB_THUMBPOSITION;
        }));
        const WPARAM start = MAKEWPARAM(WM_VSCROLL, MAKEWORD(0x0F, SB_VERT));
        const WPARAM track = MAKEWPARAM(WM_VSCROLL, MAKEWORD(SB_THUMBTRACK, SB_VERT));
        const WPARAM final = MAKEWPARAM(WM_VSCROLL, MAKEWORD(SB_THUMBPOSITION, SB_VERT));
        if (!tip) {
            PumpFor(200);
            EXPECT_EQ(FindRecord(start), -1);
            EXPECT_EQ(FindRecord(track), -1);
            probe.Destroy(w);
            continue;
        }
        ASSERT_TRUE(WaitRecord(final, 2000));
        const auto& recs = owner->records();
        const int s = FindRecord(start);
        ASSERT_GE(s, 0);
        EXPECT_EQ(reinterpret_cast<HWND>(recs[s].lParam), w) << "the window's own bar";
        EXPECT_EQ(FindRecord(start, s + 1), -1) << "one start per drag";
        const int t = FindRecord(track, s);
        ASSERT_GT(t, s);
        int tracks = 0;
        LPARAM lastTrack = -1;
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].wParam == track) {
                ++tracks;
                EXPECT_GE(recs[i].lParam, lastTrack) << "the thumb went down";
                lastTrack = recs[i].lParam;
            }
        EXPECT_GE(tracks, 4);
        EXPECT_GT(lastTrack, 0);
        const int f = FindRecord(final);
        EXPECT_GT(f, t);
        EXPECT_EQ(recs[f].lParam, lastTrack) << "the final position is the last track position";
        probe.Destroy(w);
    }
}

// A double click on empty space of the desktop's file view (Wine has no shell of its own: a
// "Progman" window with a "SHELLDLL_DefView" holding a "SysListView32" stands in for it) is
// reported with ClickRunFileSet, under a message number of its own (the main program lets the
// other reports through the privilege filter, never this one); the same view under another
// top-level window is not.
TEST_F(CallWndHook, DesktopBlankDoubleClick) {
    struct Case {
        const wchar_t* topClass;
        bool reported;
    };
    const Case cases[] = {{L"Progman", true}, {L"KeloNotTheDesktop", false}};
    dll.SetHookFlag(ClickRunFileSet, 0, 0, 0);
    MessageRecorder desktopOwner(DesktopRunReport);
    dll.UnHookCallWnd();
    ASSERT_EQ(dll.SetHookCallWnd(desktopOwner.hwnd(), kCallWndMsg, 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        desktopOwner.Clear();
        WindowParams top;
        top.cls = c.topClass;
        top.style = WS_POPUP | WS_VISIBLE;
        top.rect = {200, 200, 600, 500};
        HWND desk = probe.Create(top);
        ASSERT_NE(desk, nullptr);
        HWND view = probe.CreateChild(desk, {0, 0, 400, 300}, 1, L"SHELLDLL_DefView");
        ASSERT_NE(view, nullptr);
        HWND list = probe.CreateChild(view, {0, 0, 400, 300}, 1, L"SysListView32",
                                      WS_CHILD | WS_VISIBLE | LVS_ICON);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(probe.Foreground(desk));
        const POINT p = {400, 350};
        int64_t mark = probe.Mark();
        ASSERT_TRUE(Click(p.x, p.y));
        ASSERT_TRUE(Click(p.x, p.y));
        ASSERT_TRUE(probe.WaitMessage(list, WM_LBUTTONDBLCLK, 2000, nullptr, mark));
        Msg notify;
        ASSERT_TRUE(probe.WaitMessage(view, WM_NOTIFY, 2000, &notify, mark));
        const WPARAM want = MAKEWPARAM(WM_NOTIFY, 0);
        auto isWant = [&](const MessageRecorder::Rec& r) { return r.wParam == want; };
        if (c.reported) {
            const int i = desktopOwner.WaitFor(DesktopRunReport, 2000, isWant);
            ASSERT_GE(i, 0);
            EXPECT_EQ(reinterpret_cast<HWND>(desktopOwner.records()[i].lParam), view);
        } else {
            PumpFor(200);
            EXPECT_EQ(desktopOwner.Count(DesktopRunReport, isWant), 0u);
        }
        probe.Destroy(desk);
    }
}

} // namespace
