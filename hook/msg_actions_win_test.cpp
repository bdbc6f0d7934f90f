// The message hook's window and key actions end to end: the real main program installs the
// hooks, probe windows of another process get real injected clicks, drags and keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "common/config.h"
#include "hook/with_kelo_win_test.h"
#include "tests/harness/hook_exports.h"
#include "tests/fake_audio/fake_audio.h"

using namespace harness;
using withkelo::kWait;

namespace {

// The selection of an edit control of another process, as (start, end).
std::pair<int, int> Selection(HWND edit) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, kWait, &r)) return {-1, -1};
    return {LOWORD(r), HIWORD(r)};
}

bool SetSelection(HWND edit, int start, int end) {
    DWORD_PTR r = 0;
    return SendMessageTimeoutW(edit, EM_SETSEL, start, end, SMTO_ABORTIFHUNG, kWait, &r) != 0;
}

class MsgActions : public withkelo::WithKelo {
  protected:
    // An edit control with the focus inside a probe window in front.
    HWND FocusedEdit(HWND parent, const wchar_t* text, RECT r = {10, 10, 300, 40}) {
        WindowParams s;
        s.cls = L"Edit";
        s.title = text;
        s.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
        s.rect = r;
        s.parent = parent;
        HWND e = probe.Create(s);
        if (!e || !probe.Foreground(GetAncestor(parent, GA_ROOT)) || !probe.Focus(e))
            return nullptr;
        return e;
    }
    // Ctrl+A with the focus on h. Ctrl goes down first and A waits until h's thread has seen
    // it: Wine drops injected modifiers when it re-reads the X keyboard.
    bool CtrlA(HWND h) {
        const int64_t mark = probe.Mark();
        if (!HoldKey(VK_CONTROL)) return false;
        probe.WaitMessage(h, WM_KEYDOWN, kWait, nullptr, mark,
                          [](const Msg& m) { return m.wParam == VK_CONTROL; });
        const bool ok = Key('A', true) && Key('A', false);
        return Key(VK_CONTROL, false) && ok;
    }
    bool CharArrived(HWND h, int64_t mark, WPARAM ch) {
        if (!probe.Flush(h)) return false;
        for (const Msg& m : probe.Messages(mark, h, WM_CHAR))
            if (m.wParam == ch) return true;
        return false;
    }
};

TEST_F(MsgActions, CtrlASelectsAllTextOfAnEditControl) {
    StartWith(EditSelectAll);
    HWND top = Front({200, 120, 620, 400});
    ASSERT_NE(top, nullptr);
    HWND edit = FocusedEdit(top, L"hello world");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SetSelection(edit, 3, 3));
    int64_t mark = probe.Mark();
    ASSERT_TRUE(CtrlA(edit));
    EXPECT_TRUE(WaitUntil([&] { return Selection(edit) == std::make_pair(0, 11); }, kWait))
        << Selection(edit).first << "," << Selection(edit).second;
    EXPECT_FALSE(CharArrived(edit, mark, 1)) << "swallowed: no beep";

    // An empty control: nothing to select, the character goes on.
    HWND empty = FocusedEdit(top, L"", {10, 60, 300, 90});
    ASSERT_NE(empty, nullptr);
    mark = probe.Mark();
    ASSERT_TRUE(CtrlA(empty));
    EXPECT_TRUE(probe.WaitMessage(empty, WM_CHAR, kWait, nullptr, mark,
                                  [](const Msg& m) { return m.wParam == 1; }));
}

TEST_F(MsgActions, CtrlAIsLeftAloneWithoutTheOption) {
    StartWith(0);
    HWND top = Front({200, 120, 620, 400});
    ASSERT_NE(top, nullptr);
    HWND edit = FocusedEdit(top, L"hello world");
    ASSERT_NE(edit, nullptr);
    const int64_t mark = probe.Mark();
    ASSERT_TRUE(CtrlA(edit));
    EXPECT_TRUE(probe.WaitMessage(edit, WM_CHAR, kWait, nullptr, mark,
                                  [](const Msg& m) { return m.wParam == 1; }));
}

// A stand-in for the shell's file view: "SHELLDLL_DefView" holding a "SysListView32" whose
// label edit box holds the name.
TEST_F(MsgActions, F2InAFileViewCyclesBaseNameExtensionAll) {
    StartWith(F2Rename);
    HWND top = Front({200, 120, 620, 400});
    ASSERT_NE(top, nullptr);
    HWND view = probe.CreateChild(top, {0, 0, 400, 250}, 1, L"SHELLDLL_DefView");
    ASSERT_NE(view, nullptr);
    HWND list = probe.CreateChild(view, {0, 0, 400, 250}, 2, L"SysListView32");
    ASSERT_NE(list, nullptr);
    HWND edit = FocusedEdit(list, L"report.2024.txt");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SetSelection(edit, 0, 15));
    const std::pair<int, int> cycle[] = {{0, 11}, {12, 15}, {0, 15}, {0, 11}};
    for (const auto& want : cycle) {
        ASSERT_TRUE(Key(VK_F2, true) && Key(VK_F2, false));
        EXPECT_TRUE(WaitUntil([&] { return Selection(edit) == want; }, kWait))
            << "wanted " << want.first << "," << want.second << " got " << Selection(edit).first
            << "," << Selection(edit).second;
    }

    // An edit box outside a list view keeps its selection.
    HWND plain = FocusedEdit(top, L"name.ext", {10, 260, 300, 290});
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(SetSelection(plain, 0, 8));
    const int64_t mark = probe.Mark();
    ASSERT_TRUE(Key(VK_F2, true) && Key(VK_F2, false));
    ASSERT_TRUE(probe.WaitMessage(plain, WM_KEYUP, kWait, nullptr, mark));
    ASSERT_TRUE(probe.Flush(plain));
    EXPECT_EQ(Selection(plain), std::make_pair(0, 8));
}

// With FrameDrag, holding the right button turns a drag of the frame into a move.
TEST_F(MsgActions, FrameDragWithTheRightButtonMoves) {
    StartWith(FrameDrag);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    // The right button's release would open the system menu: keep it closed.
    ASSERT_TRUE(probe.Swallow(h, WM_CONTEXTMENU));
    const RECT before = Rect(h);
    const POINT edge = {before.left + 2, (before.top + before.bottom) / 2};
    ASSERT_EQ(HitTest(h, edge), HTLEFT);
    ASSERT_TRUE(MouseMove(edge.x, edge.y));
    ASSERT_TRUE(MouseButton(kRight, true));
    ASSERT_TRUE(Drag(h, edge, {edge.x + 60, edge.y + 40}, WM_MOVING));
    ASSERT_TRUE(MouseButton(kRight, false));
    const RECT after = Rect(h);
    EXPECT_EQ(after.left, before.left + 60);
    EXPECT_EQ(after.top, before.top + 40);
    EXPECT_EQ(after.right - after.left, 420) << "moved, not sized";
    EXPECT_EQ(after.bottom - after.top, 337);

    // Without the right button the edge sizes as usual.
    const RECT now = Rect(h);
    const POINT left = {now.left + 2, (now.top + now.bottom) / 2};
    ASSERT_TRUE(Drag(h, left, {left.x - 50, left.y}, WM_SIZING));
    EXPECT_EQ(Width(h), 470);
}

// With FrameDrag, the right Ctrl key and the right button held, a left drag in the client area
// moves the window, with Shift it sizes it from the lower right corner.
TEST_F(MsgActions, ClientDragWithRightCtrlAndTheRightButton) {
    StartWith(FrameDrag);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(probe.Swallow(h, WM_CONTEXTMENU));
    ASSERT_TRUE(probe.Swallow(h, WM_RBUTTONUP));
    struct Case {
        bool shift;
        int dx, dy;
        int left, top, width, height;
    };
    const Case cases[] = {{false, 50, 30, 250, 150, 420, 337}, {true, 40, 20, 250, 150, 460, 357}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift ? "Shift: size" : "move");
        const POINT in = CenterOf(h);
        ASSERT_TRUE(MouseMove(in.x, in.y));
        // Wine drops injected modifiers when it re-reads the X keyboard (a few milliseconds after
        // a pointer move, or on a focus change anywhere on the display): right Ctrl goes down
        // after that, the window's thread must have seen it before the buttons go down, and a
        // drag whose loop never started lost it on the way and is made again.
        PumpFor(150);
        bool dragged = false;
        for (int attempt = 0; attempt < 3 && !dragged; ++attempt) {
            ASSERT_TRUE(probe.Foreground(h));
            const int64_t mark = probe.Mark();
            ASSERT_TRUE(HoldKey(VK_RCONTROL));
            ASSERT_TRUE(!c.shift || HoldKey(VK_SHIFT));
            probe.WaitMessage(h, WM_KEYDOWN, kWait, nullptr, mark,
                              [](const Msg& m) { return m.wParam == VK_CONTROL; });
            ASSERT_TRUE(MouseButton(kRight, true));
            dragged = Drag(h, in, {in.x + c.dx, in.y + c.dy}, c.shift ? WM_SIZING : WM_MOVING);
            MouseButton(kLeft, false);
            MouseButton(kRight, false);
            if (c.shift) Key(VK_SHIFT, false);
            Key(VK_RCONTROL, false);
            probe.Flush(h);
        }
        EXPECT_TRUE(dragged);
        const RECT r = Rect(h);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
}

} // namespace

namespace {

constexpr UINT kGetMsgId = 0x8015;

// The hook-side volume keys act on the session of the process whose window has the focus. The
// process is this test program, with the message hook installed for its own thread, so that
// the volume DLL the hook loads meets the Core Audio stand-in registered here.
class VolumeKeys : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll")));
        CoInitialize(nullptr);
        ASSERT_TRUE(fake::Install());
    }
    static void TearDownTestSuite() {
        fake::Uninstall();
        dll.Free();
    }
    void SetUp() override {
        fake::Reset();
        owner = std::make_unique<MessageRecorder>(kGetMsgId);
        app = std::make_unique<MessageRecorder>();
        ShowWindow(app->hwnd(), SW_SHOW);
        SetForegroundWindow(app->hwnd());
        SetFocus(app->hwnd());
        dll.UnHookGetMsg();
        ASSERT_EQ(dll.SetHookGetMsg(owner->hwnd(), kGetMsgId, GetCurrentThreadId()), 1);
        SetKeys(1);
    }
    void TearDown() override {
        ReleaseInput();
        dll.UnHookGetMsg();
        SetKeys(0);
    }
    // On (flags 1): up Ctrl+Up, down Ctrl+Down, mute Ctrl+Shift+M, steps of 5 percent.
    static void SetKeys(uint32_t flags) {
        const uint32_t block[5] = {flags, 0x226, 0x228, 0x64D, 5};
        dll.SetHookHotkey(block);
    }
    // Presses the chord; true when the application saw the key.
    bool PressSeen(std::initializer_list<WORD> chord, WORD vk) {
        app->Clear();
        if (!KeyChord(chord)) return false;
        // The releases come after the presses: once the last one is in, so is the key.
        WaitUntil(
            [&] {
                for (const auto& r : app->records())
                    if (r.msg == WM_KEYUP && r.wParam == *chord.begin()) return true;
                return false;
            },
            kWait);
        for (const auto& r : app->records())
            if (r.msg == WM_KEYDOWN && r.wParam == vk) return true;
        return false;
    }
    const MessageRecorder::Rec* LastReport() const {
        const auto& recs = owner->records();
        return recs.empty() ? nullptr : &recs.back();
    }

    static HookExports dll;
    std::unique_ptr<MessageRecorder> owner, app;
};
HookExports VolumeKeys::dll;

TEST_F(VolumeKeys, StepAndMuteTheFocusedProgramsSession) {
    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_DOWN}, VK_DOWN)) << "swallowed";
    EXPECT_NEAR(fake::Session().level, 0.95f, 0.001f);
    const MessageRecorder::Rec* r = LastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->wParam, MAKEWPARAM(0x8020, VK_DOWN));
    EXPECT_EQ(static_cast<UINT>(r->lParam) & 0xFFFF0000u, 0x02010000u) << std::hex << r->lParam;

    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_UP}, VK_UP));
    EXPECT_NEAR(fake::Session().level, 1.0f, 0.001f);
    r = LastReport();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->wParam, MAKEWPARAM(0x8020, VK_UP));
    EXPECT_EQ(static_cast<UINT>(r->lParam) & 0xFFFF0000u, 0x03010000u);

    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_SHIFT, 'M'}, 'M'));
    EXPECT_TRUE(fake::Session().mute);
    EXPECT_FALSE(PressSeen({VK_CONTROL, VK_SHIFT, 'M'}, 'M'));
    EXPECT_FALSE(fake::Session().mute) << "toggled back";
}

TEST_F(VolumeKeys, OtherKeysAndTheSettingsProgramLeaveTheKeyAlone) {
    EXPECT_TRUE(PressSeen({VK_UP}, VK_UP)) << "no modifier";
    EXPECT_TRUE(PressSeen({VK_SHIFT, VK_UP}, VK_UP)) << "other modifiers";
    SetKeys(0x10001);
    EXPECT_TRUE(PressSeen({VK_CONTROL, VK_DOWN}, VK_DOWN)) << "settings program open";
    SetKeys(0);
    EXPECT_TRUE(PressSeen({VK_CONTROL, VK_DOWN}, VK_DOWN)) << "keys off";
    EXPECT_NEAR(fake::Session().level, 1.0f, 0.001f);
    EXPECT_EQ(owner->Count(kGetMsgId), 0u);
}

} // namespace

namespace {

constexpr UINT kCallWndId = 0x8016;

// The reports and shell actions of the message hook, with this test's recorder as the owner
// of the message hook (and of the call-window hook, which marks moving windows).
class MsgReports : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll"))); }
    static void TearDownTestSuite() { dll.Free(); }
    void SetUp() override {
        ASSERT_TRUE(probe.Start());
        owner = std::make_unique<MessageRecorder>(kGetMsgId);
        callOwner = std::make_unique<MessageRecorder>(kCallWndId);
        dll.UnHookGetMsg();
        dll.UnHookCallWnd();
        ASSERT_EQ(dll.SetHookGetMsg(owner->hwnd(), kGetMsgId, 0), 1);
        ASSERT_EQ(dll.SetHookCallWnd(callOwner->hwnd(), kCallWndId, 0), 1);
    }
    void TearDown() override {
        ReleaseInput();
        dll.UnHookGetMsg();
        dll.UnHookCallWnd();
        dll.SetHookFlag(0, 0, 0, 0);
        probe.Stop();
    }
    HWND Front(RECT r, int thread = 0) {
        HWND h = probe.CreateTop(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, thread);
        return h && probe.Foreground(h) ? h : nullptr;
    }
    size_t Reports(WPARAM wParam, LPARAM lParam) const {
        return owner->Count(kGetMsgId, [&](const MessageRecorder::Rec& r) {
            return r.wParam == wParam && r.lParam == lParam;
        });
    }
    // Every report posted so far has arrived: the probe has handled what came after the click.
    void Settle(HWND h) {
        probe.Flush(h);
        PumpFor(100);
    }

    static HookExports dll;
    Probe probe;
    std::unique_ptr<MessageRecorder> owner, callOwner;
};
HookExports MsgReports::dll;

LPARAM Packed(POINT p) {
    return MAKELPARAM(p.x, p.y);
}

TEST_F(MsgReports, MiddleButtonInTheClientAndOnTheCaption) {
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(probe.Focus(h));
    const POINT in = CenterOf(h);
    ASSERT_TRUE(Click(in.x, in.y, kMiddle));
    Settle(h);
    EXPECT_EQ(Reports(MAKEWPARAM(WM_MBUTTONDOWN, MK_MBUTTON), Packed(in)), 1u);
    EXPECT_EQ(Reports(MAKEWPARAM(WM_MBUTTONUP, 0), Packed(in)), 1u);

    RECT r;
    GetWindowRect(h, &r);
    const POINT cap = {r.left + 40,
                       r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    owner->Clear();
    ASSERT_TRUE(Click(cap.x, cap.y, kMiddle));
    Settle(h);
    EXPECT_EQ(Reports(MAKEWPARAM(WM_NCMBUTTONDOWN, HTCAPTION), Packed(cap)), 1u);
    EXPECT_EQ(owner->Count(kGetMsgId), 1u)
        << "the release on the caption toggles, it is not reported";

    dll.SetHookFlag(NoWheelClick, 0, 0, 0);
    owner->Clear();
    ASSERT_TRUE(Click(cap.x, cap.y, kMiddle));
    Settle(h);
    EXPECT_EQ(owner->Count(kGetMsgId), 0u) << "NoWheelClick";
}

// Stand-ins for the shell's views: "SHELLDLL_DefView" holding a "SysListView32", under an
// ordinary frame or under "Progman" (the desktop).
TEST_F(MsgReports, WheelClickGoesUpOneFolder) {
    dll.SetHookFlag(WheelClickUpFolder, 0, 0, 0);
    HWND frame = Front({200, 120, 620, 457});
    ASSERT_NE(frame, nullptr);
    HWND view = probe.CreateChild(frame, {0, 0, 400, 300}, 1, L"SHELLDLL_DefView");
    HWND list = probe.CreateChild(view, {0, 0, 400, 300}, 2, L"SysListView32");
    ASSERT_TRUE(view && list);
    ASSERT_TRUE(probe.Focus(list));
    int64_t mark = probe.Mark();
    POINT in = CenterOf(list);
    ASSERT_TRUE(Click(in.x, in.y, kMiddle));
    // Windows 6 explorers get Alt+Up as input; every other frame gets the older key posted.
    EXPECT_TRUE(probe.WaitMessage(list, WM_KEYDOWN, kWait, nullptr, mark,
                                  [](const Msg& m) { return m.wParam == VK_BACK; }));
    Settle(list);
    EXPECT_EQ(Reports(MAKEWPARAM(WM_MBUTTONDOWN, MK_MBUTTON), Packed(in)), 0u)
        << "acted on, not reported";

    WindowParams desk;
    desk.cls = L"Progman";
    desk.rect = {640, 120, 940, 400};
    HWND progman = probe.Create(desk);
    ASSERT_NE(progman, nullptr);
    ASSERT_TRUE(probe.Foreground(progman));
    HWND dview = probe.CreateChild(progman, {0, 0, 280, 250}, 1, L"SHELLDLL_DefView");
    HWND dlist = probe.CreateChild(dview, {0, 0, 280, 250}, 2, L"SysListView32");
    ASSERT_TRUE(dview && dlist);
    ASSERT_TRUE(probe.Focus(dlist));
    mark = probe.Mark();
    in = CenterOf(dlist);
    ASSERT_TRUE(Click(in.x, in.y, kMiddle));
    Settle(dlist);
    EXPECT_TRUE(probe.Messages(mark, dlist, WM_KEYDOWN).empty())
        << "nothing is sent on the desktop";
    EXPECT_EQ(Reports(MAKEWPARAM(WM_MBUTTONDOWN, MK_MBUTTON), Packed(in)), 1u)
        << "the click is reported";
}

// The request with which the taskbar opens the Start menu for the Windows key alone.
TEST_F(MsgReports, WindowsKeyAloneDoesNotOpenTheStartMenu) {
    constexpr UINT kStartMenu = WM_USER + 0x104;
    HWND other = Front({200, 120, 620, 457});
    ASSERT_NE(other, nullptr);
    WindowParams s;
    s.cls = L"Shell_TrayWnd";
    s.rect = {0, 740, 1000, 770};
    s.style = WS_POPUP | WS_VISIBLE;
    s.thread = 1;
    HWND tray = probe.Create(s);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(probe.Foreground(other));
    struct Case {
        uint32_t flag;
        bool ctrl;
        bool arrives;
    };
    const Case cases[] = {
        {NoWinKeyStart, false, false}, {NoWinKeyStart, true, true}, {0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " ctrl " << c.ctrl);
        dll.SetHookFlag(c.flag, 0, 0, 0);
        // Under Wine a focus event read late may release the held Ctrl before the tray's
        // thread reads it (see HeldThrough): a request refused then is seen and made again.
        bool arrived = false;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            if (c.ctrl) {
                ASSERT_TRUE(HoldKey(VK_CONTROL));
                // The tray's thread reads Ctrl from its own key state: let it see the key first.
                ASSERT_TRUE(Drain(tray, kWait));
            }
            const int64_t mark = probe.Mark();
            PostMessageW(tray, kStartMenu, 0, 0);
            ASSERT_TRUE(probe.Flush(tray));
            arrived = !probe.Messages(mark, tray, kStartMenu).empty();
            const bool answered =
                !c.ctrl || arrived == c.arrives || HeldThrough(VK_CONTROL, "Ctrl with the request");
            if (c.ctrl) Key(VK_CONTROL, false);
            if (answered) break;
        }
        EXPECT_EQ(arrived, c.arrives);
    }
}

// A right click while the thumb of a scroll bar is dragged is reported with the bar (the main
// program's scroll tip uses it).
TEST_F(MsgReports, RightClickDuringThumbTrackingIsReportedWithTheBar) {
    dll.SetHookFlag(ScrollTip, 0, 0, 0);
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
    ASSERT_TRUE(MouseMove(thumb.x, thumb.y));
    int64_t mark = probe.Mark();
    ASSERT_TRUE(MouseButton(kLeft, true));
    ASSERT_TRUE(MouseMove(thumb.x, thumb.y + 20));
    ASSERT_TRUE(probe.WaitMessage(w, WM_VSCROLL, kWait, nullptr, mark,
                                  [](const Msg& m) { return LOWORD(m.wParam) == SB_THUMBTRACK; }));
    ASSERT_TRUE(MouseButton(kRight, true));
    const int at = owner->WaitFor(kGetMsgId, kWait, [&](const MessageRecorder::Rec& r) {
        return LOWORD(r.wParam) == WM_RBUTTONDOWN;
    });
    MouseButton(kRight, false);
    MouseButton(kLeft, false);
    ASSERT_GE(at, 0) << "no report";
    const MessageRecorder::Rec& r = owner->records()[at];
    EXPECT_EQ(HIWORD(r.wParam), MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), w) << "a window's own bar is the window";
}

// The thumb tracking of a scroll-bar control of another thread reads the bar with a bound: a
// bar that is slow to answer SBM_GETSCROLLINFO holds up neither the window that receives the
// scroll messages nor the reports.
TEST_F(MsgReports, ThumbTrackingReadsABarOfAnotherThreadWithABound) {
    dll.SetHookFlag(ScrollTip, 0, 0, 0);
    HWND top = Front({300, 200, 600, 600});
    ASSERT_NE(top, nullptr);
    HWND bar = probe.CreateChild(top, {250, 0, 270, 300}, 1, L"ScrollBar",
                                 WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 1);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(probe.Delay(bar, SBM_GETSCROLLINFO, 1500));
    RECT r;
    GetWindowRect(bar, &r);
    const POINT thumb = {(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYVSCROLL) + 4};
    ASSERT_TRUE(MouseMove(thumb.x, thumb.y));
    int64_t mark = probe.Mark();
    ASSERT_TRUE(MouseButton(kLeft, true));
    const DWORD start = GetTickCount();
    ASSERT_TRUE(MouseMove(thumb.x, thumb.y + 30));
    const WPARAM track = MAKEWPARAM(WM_VSCROLL, MAKEWORD(SB_THUMBTRACK, SB_CTL));
    const int at = callOwner->WaitFor(
        kCallWndId, kWait, [&](const MessageRecorder::Rec& rec) { return rec.wParam == track; });
    const DWORD took = GetTickCount() - start;
    MouseButton(kLeft, false);
    ASSERT_GE(at, 0) << "no track report";
    EXPECT_LT(took, 1000u) << "the slow bar was waited for";
    EXPECT_TRUE(probe.WaitMessage(top, WM_VSCROLL, kWait, nullptr, mark));
}

// A right click while a window is being moved cancels the move (Escape), and with it the window
// goes back where it was.
TEST_F(MsgReports, RightClickCancelsAMove) {
    dll.SetHookFlag(FrameDrag, 0, 0, 0);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(probe.Swallow(h, WM_CONTEXTMENU));
    RECT before;
    GetWindowRect(h, &before);
    const POINT cap = {before.left + 60, before.top + GetSystemMetrics(SM_CYFRAME) +
                                             GetSystemMetrics(SM_CYCAPTION) / 2};
    ASSERT_TRUE(MouseMove(cap.x, cap.y));
    int64_t mark = probe.Mark();
    ASSERT_TRUE(MouseButton(kLeft, true));
    ASSERT_TRUE(probe.WaitMessage(h, WM_ENTERSIZEMOVE, kWait, nullptr, mark));
    mark = probe.Mark();
    ASSERT_TRUE(MouseMove(cap.x + 50, cap.y + 40));
    ASSERT_TRUE(probe.WaitMessage(h, WM_MOVING, kWait, nullptr, mark));
    mark = probe.Mark();
    ASSERT_TRUE(MouseButton(kRight, true));
    EXPECT_TRUE(probe.WaitMessage(h, WM_EXITSIZEMOVE, kWait, nullptr, mark)) << "the move ended";
    MouseButton(kRight, false);
    MouseButton(kLeft, false);
    probe.Flush(h);
    RECT after;
    GetWindowRect(h, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

} // namespace
