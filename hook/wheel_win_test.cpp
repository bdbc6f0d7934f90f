// The wheel end to end under Wine: the hook DLL loaded and installed as the main program does
// (this test's recorder window is the owner and receives the reports), probe processes with
// real windows, and real injected wheel input.
//
// Wine delivers a hardware wheel to the window under the cursor, Windows to the thread with the
// keyboard focus. To reproduce Windows' routing, the focused probe window holds the capture, so
// the turn reaches its thread first, as it would on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/rules.h"
#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

// A wheel turn where the pointer already is. Under Wine a pointer move drops the modifiers the
// test injected, so turns with a modifier held move the pointer first and turn in place.
bool WheelHere(int delta) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(delta);
    return SendInput(1, &in, sizeof in) == 1;
}

constexpr UINT kGetMsgId = 0x8015;
constexpr UINT kMouseId = 0x8017;
constexpr DWORD kWait = 3000;
constexpr DWORD kSettle = 250;

using Dll = harness::HookExports;

LPARAM Packed(POINT p) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(p.x, p.y)));
}

// Checked from outside: the window is in front, has the focus and holds the capture.
bool HoldsFocusAndCapture(HWND h) {
    GUITHREADINFO gi = {};
    gi.cbSize = sizeof gi;
    return GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gi) && gi.hwndCapture == h &&
           gi.hwndFocus == h && GetForegroundWindow() == h;
}

std::vector<Msg> OfMsg(const std::vector<Msg>& all, UINT msg) {
    std::vector<Msg> out;
    for (const Msg& m : all)
        if (m.msg == msg) out.push_back(m);
    return out;
}

// The key the main program would have drawn for the rule images of these tests.
constexpr uint32_t kRuleKey = 0x0DDBA11u;

class Wheel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll"))) << "the DLL or an export is missing";
        a = new Probe();
        b = new Probe();
        ASSERT_TRUE(a->Start());
        ASSERT_TRUE(b->Start());
    }
    static void TearDownTestSuite() {
        delete a;
        delete b;
        a = b = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(a->ok() && b->ok());
        dll.SetRuleImageKeys(kRuleKey, kRuleKey);
        owner = std::make_unique<MessageRecorder>();
        dll.SetHookFlag(0, 0, 0, 0);
        ASSERT_EQ(dll.SetHookGetMsg(owner->hwnd(), kGetMsgId, 0), 1);
        ASSERT_EQ(dll.SetHookMouse(owner->hwnd(), kMouseId, 0), 1);
    }
    void TearDown() override {
        if (focused) a->ReleaseCapture(focused);
        for (auto& w : made)
            w.first->Destroy(w.second);
        made.clear();
        dll.UnHookMouse();
        dll.UnHookGetMsg();
        dll.SetHookFlag(0, 0, 0, 0);
        owner.reset();
    }

    // Top-level windows are shown without activation: a window that activates itself (Wine
    // does that a little after the window appears) would take the focus and the capture away.
    HWND Make(Probe* p, WindowParams s) {
        const bool show = (s.style & WS_VISIBLE) && !(s.style & WS_CHILD);
        if (show) s.style &= ~WS_VISIBLE;
        HWND h = p->Create(s);
        if (h) {
            made.emplace_back(p, h);
            if (show) p->Show(h, SW_SHOWNOACTIVATE);
        }
        return h;
    }
    HWND MakeTop(Probe* p, RECT r, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int thread = 0) {
        WindowParams s;
        s.rect = r;
        s.style = style;
        s.thread = thread;
        return Make(p, s);
    }
    // The window of process A that is to have the focus: made first, since a window made
    // later in another process takes the activation and with it A's capture.
    HWND MakeFocused() {
        focused = MakeTop(a, {40, 60, 340, 360});
        return focused;
    }
    // Foreground, focus and, standing in for Windows' routing, the capture for the focused
    // window; checked from here, so the turn certainly reaches A's thread first.
    bool TakeFocus() {
        if (!focused || !a->Foreground(focused) || !a->Focus(focused) || !a->SetCapture(focused))
            return false;
        return HoldsFocusAndCapture(focused);
    }
    // Presses a modifier and waits until the focused window has seen it, so the wheel that
    // follows finds it in the focused thread's key state.
    bool Press(WORD vk) {
        const int64_t m = a->Mark();
        return Key(vk, true) && a->WaitMessage(focused, WM_KEYDOWN, kWait, nullptr, m,
                                               [vk](const Msg& msg) { return msg.wParam == vk; });
    }
    bool Release(WORD vk) {
        const int64_t m = a->Mark();
        return Key(vk, false) && a->WaitMessage(focused, WM_KEYUP, kWait, nullptr, m,
                                                [vk](const Msg& msg) { return msg.wParam == vk; });
    }
    // Waits for the next wheel report; -1 when none came.
    int WaitReport(size_t from) {
        bool ok = WaitUntil(
            [&] {
                for (size_t i = from; i < owner->records().size(); ++i)
                    if (owner->records()[i].msg == kGetMsgId) return true;
                return false;
            },
            kWait);
        if (!ok) return -1;
        for (size_t i = from; i < owner->records().size(); ++i)
            if (owner->records()[i].msg == kGetMsgId) return static_cast<int>(i);
        return -1;
    }

    static Dll dll;
    static Probe* a;
    static Probe* b;
    std::unique_ptr<MessageRecorder> owner;
    std::vector<std::pair<Probe*, HWND>> made;
    HWND focused = nullptr;
};
Dll Wheel::dll;
Probe* Wheel::a;
Probe* Wheel::b;

TEST_F(Wheel, TurnGoesToTheWindowUnderTheCursorOfAnotherProcess) {
    dll.SetHookFlag(0, WheelToPoint, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND wb = MakeTop(b, {420, 60, 720, 360});
    ASSERT_NE(wb, nullptr);
    const POINT pt = CenterOf(wb);
    ASSERT_TRUE(TakeFocus());
    int64_t ma = 0, mb = 0;
    size_t reports = 0;
    Msg got;
    // Wine drops injected modifiers when it re-reads the X keyboard (a focus change anywhere on
    // the display); a turn that lost them on the way is repeated, at most three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ma = a->Mark();
        mb = b->Mark();
        reports = owner->records().size();
        ASSERT_TRUE(MouseMove(pt.x, pt.y));
        ASSERT_TRUE(Press(VK_SHIFT));
        ASSERT_TRUE(WheelHere(-WHEEL_DELTA));
        ASSERT_TRUE(Release(VK_SHIFT));
        ASSERT_TRUE(b->WaitMessage(wb, WM_MOUSEWHEEL, kWait, &got, mb));
        if (LOWORD(got.wParam) == MK_SHIFT) break;
        WaitReport(reports);
    }
    EXPECT_EQ(static_cast<short>(HIWORD(got.wParam)), -WHEEL_DELTA);
    EXPECT_EQ(LOWORD(got.wParam), MK_SHIFT) << "the modifier bits of the moment";
    EXPECT_EQ(got.lParam, Packed(pt));
    EXPECT_TRUE(a->NoMessage(fa, WM_MOUSEWHEEL, ma, kSettle)) << "the focused window gets nothing";
    EXPECT_EQ(OfMsg(b->Messages(mb, wb), WM_MOUSEWHEEL).size(), 1u);

    int r = WaitReport(reports);
    ASSERT_GE(r, 0) << "wheel report to the owner";
    const auto& rec = owner->records()[static_cast<size_t>(r)];
    EXPECT_EQ(rec.wParam, static_cast<WPARAM>(WM_MOUSEWHEEL | ((0x88u | (MK_SHIFT << 8)) << 16)));
    EXPECT_EQ(rec.lParam, Packed(pt));
}

// The hook remembers what it found at a spot for the next turns there; a window that comes up
// at that spot gets the next turn at once.
TEST_F(Wheel, WindowThatAppearsUnderTheCursorGetsTheNextTurn) {
    dll.SetHookFlag(0, WheelToPoint, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND wb = MakeTop(b, {420, 60, 720, 360});
    ASSERT_NE(wb, nullptr);
    ASSERT_TRUE(TakeFocus());
    const POINT pt = CenterOf(wb);
    int64_t mb = b->Mark();
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
    ASSERT_TRUE(b->WaitMessage(wb, WM_MOUSEWHEEL, kWait, nullptr, mb));
    // Over B's window, at the same spot, shown without activation.
    WindowParams over;
    over.style = WS_POPUP | WS_VISIBLE;
    over.exStyle = WS_EX_TOPMOST;
    over.rect = {pt.x - 50, pt.y - 50, pt.x + 50, pt.y + 50};
    HWND wc = Make(b, over);
    ASSERT_NE(wc, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return WindowFromPoint(pt) == wc; }, kWait));
    mb = b->Mark();
    ASSERT_TRUE(WheelHere(-WHEEL_DELTA));
    EXPECT_TRUE(b->WaitMessage(wc, WM_MOUSEWHEEL, kWait, nullptr, mb));
    EXPECT_TRUE(b->NoMessage(wb, WM_MOUSEWHEEL, mb, kSettle));
}

TEST_F(Wheel, TurnOverTheFocusedWindowPassesUnchanged) {
    dll.SetHookFlag(0, WheelToPoint, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND wb = MakeTop(b, {420, 60, 720, 360});
    const POINT pt = CenterOf(fa);
    ASSERT_TRUE(TakeFocus());
    const int64_t ma = a->Mark(), mb = b->Mark();
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, WHEEL_DELTA));
    Msg got;
    ASSERT_TRUE(a->WaitMessage(fa, WM_MOUSEWHEEL, kWait, &got, ma));
    EXPECT_EQ(static_cast<short>(HIWORD(got.wParam)), WHEEL_DELTA);
    EXPECT_EQ(got.lParam, Packed(pt));
    EXPECT_TRUE(a->NoMessage(fa, WM_MOUSEWHEEL, got.seq, kSettle)) << "not re-posted as well";
    EXPECT_TRUE(b->NoMessage(wb, WM_MOUSEWHEEL, mb, 0));
    EXPECT_GE(WaitReport(0), 0) << "reported all the same";
}

// The report's delta byte is clamped to a signed byte's -120..120.
TEST_F(Wheel, ReportClampsTheDelta) {
    dll.SetHookFlag(0, WheelToPoint, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_TRUE(TakeFocus());
    const POINT pt = CenterOf(fa);
    struct Case {
        int delta;
        unsigned byte;
    } const cases[] = {{240, 0x78}, {-360, 0x88}, {60, 0x3C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        size_t from = owner->records().size();
        ASSERT_TRUE(harness::Wheel(pt.x, pt.y, c.delta));
        int r = WaitReport(from);
        ASSERT_GE(r, 0);
        EXPECT_EQ(owner->records()[static_cast<size_t>(r)].wParam,
                  static_cast<WPARAM>(WM_MOUSEWHEEL | (c.byte << 16)));
    }
}

TEST_F(Wheel, FirstTurnActivatesAndRaisesAnOrdinaryWindow) {
    dll.SetHookFlag(0, WheelToPoint | WheelActivate, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    // B lies partly below A, so raising it shows.
    HWND wb = MakeTop(b, {300, 100, 600, 400});
    ASSERT_TRUE(TakeFocus());
    const POINT pt = {500, 250};
    const int64_t ma = a->Mark(), mb = b->Mark();
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == wb; }, kWait)) << "activated";
    EXPECT_TRUE(WaitUntil(
        [&] { return GetTopWindow(nullptr) == wb || GetWindow(wb, GW_HWNDPREV) == nullptr; },
        kWait))
        << "raised";
    EXPECT_TRUE(b->NoMessage(wb, WM_MOUSEWHEEL, mb, kSettle)) << "the activating turn is consumed";
    EXPECT_TRUE(a->NoMessage(fa, WM_MOUSEWHEEL, ma, 0));
}

// While the main program raises windows by their caption, this hook activates only over the
// client area, the menu, the size box and the scroll bars. The hit test is the default one
// (DefWindowProcW), which Windows answers for any window; Wine answers it only for windows of
// the calling process (0 otherwise), so the target here is a window of the focused window's
// process, in another thread.
TEST_F(Wheel, WithRaiseOnlyTheClientAreaActivates) {
    struct Case {
        const char* name;
        int dy; // from the window's top edge
        bool activates;
    } const cases[] = {
        {"caption", GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2, false},
        {"client", 150, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dll.SetHookFlag(WheelRaise, WheelToPoint | WheelActivate, 0, 0);
        HWND fa = MakeFocused();
        ASSERT_NE(fa, nullptr);
        HWND wb = MakeTop(a, {420, 60, 720, 360}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1);
        ASSERT_NE(wb, nullptr);
        ASSERT_TRUE(TakeFocus());
        const POINT pt = {570, 60 + c.dy};
        ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
        if (c.activates)
            EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == wb; }, kWait));
        else {
            ASSERT_GE(WaitReport(0), 0);
            PumpFor(kSettle);
            EXPECT_EQ(GetForegroundWindow(), fa);
        }
        a->ReleaseCapture(fa);
        for (auto& w : made)
            w.first->Destroy(w.second);
        made.clear();
        focused = nullptr;
        owner->Clear();
    }
}

TEST_F(Wheel, DropDownListIsNotActivated) {
    dll.SetHookFlag(0, WheelToPoint | WheelActivate, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    WindowParams list;
    list.cls = L"ComboLBox";
    list.style = WS_POPUP | WS_BORDER | WS_VISIBLE;
    list.exStyle = WS_EX_TOOLWINDOW;
    list.rect = {420, 60, 620, 260};
    HWND lb = Make(b, list);
    ASSERT_NE(lb, nullptr);
    ASSERT_TRUE(TakeFocus());
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(lb);
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
    EXPECT_TRUE(b->WaitMessage(lb, WM_MOUSEWHEEL, kWait, nullptr, mb)) << "the turn itself goes on";
    EXPECT_EQ(GetForegroundWindow(), fa) << "nothing activated";
}

// The taskbar is activated, but the turn still goes on to it (the main program sets the volume
// from the report).
TEST_F(Wheel, TaskbarIsActivatedAndStillGetsTheTurn) {
    dll.SetHookFlag(0, WheelToPoint | WheelActivate, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    WindowParams bar;
    bar.cls = L"Shell_TrayWnd";
    bar.style = WS_POPUP | WS_VISIBLE;
    bar.rect = {420, 700, 1200, 740};
    HWND tray = Make(b, bar);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(TakeFocus());
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(tray);
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, WHEEL_DELTA));
    EXPECT_TRUE(b->WaitMessage(tray, WM_MOUSEWHEEL, kWait, nullptr, mb));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == tray; }, kWait));
}

struct ScrollCase {
    const char* name;
    uint32_t wheel;
    int delta;
    std::vector<int> codes; // WM_VSCROLL codes the window receives; empty: the wheel itself
};

class WheelScroll : public Wheel, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(WheelScroll, OverAWindowWithVerticalBar) {
    const ScrollCase& c = GetParam();
    dll.SetHookFlag(0, c.wheel, 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    WindowParams s;
    s.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE;
    s.rect = {420, 60, 720, 360};
    s.flags = probe::PF_SCROLLS;
    s.vscroll = {SB_VERT, 0, 100, 10, 50};
    HWND wb = Make(b, s);
    ASSERT_NE(wb, nullptr);
    ASSERT_TRUE(TakeFocus());
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(wb);
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, c.delta));
    if (c.codes.empty()) {
        ASSERT_TRUE(b->WaitMessage(wb, WM_MOUSEWHEEL, kWait, nullptr, mb));
        EXPECT_TRUE(b->NoMessage(wb, WM_VSCROLL, mb, kSettle));
        return;
    }
    ASSERT_TRUE(WaitUntil(
        [&] { return OfMsg(b->Messages(mb, wb), WM_VSCROLL).size() >= c.codes.size(); }, kWait));
    EXPECT_TRUE(b->NoMessage(wb, WM_VSCROLL, b->Mark(), kSettle));
    std::vector<int> codes;
    for (const Msg& m : OfMsg(b->Messages(mb, wb), WM_VSCROLL)) {
        codes.push_back(LOWORD(m.wParam));
        EXPECT_EQ(m.lParam, 0) << "the window's own bar";
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_TRUE(OfMsg(b->Messages(mb, wb), WM_MOUSEWHEEL).empty());
}

constexpr uint32_t Lines(uint32_t n) {
    return n << 16;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WheelScroll,
    ::testing::Values(ScrollCase{"ThreeLinesDown",
                                 WheelToPoint | WheelToVScroll | Lines(3),
                                 -WHEEL_DELTA,
                                 {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}},
                      ScrollCase{"TwoLinesUp",
                                 WheelToPoint | WheelToVScroll | Lines(2),
                                 WHEEL_DELTA,
                                 {SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}},
                      ScrollCase{"PageDown",
                                 WheelToPoint | WheelToVScroll | Lines(15),
                                 -WHEEL_DELTA,
                                 {SB_PAGEDOWN, SB_ENDSCROLL}},
                      ScrollCase{"TwoNotchesAtOnce",
                                 WheelToPoint | WheelToVScroll | Lines(3),
                                 -2 * WHEEL_DELTA,
                                 {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
                                  SB_LINEDOWN, SB_ENDSCROLL}},
                      ScrollCase{
                          "NoLinesPassesTheWheel", WheelToPoint | WheelToVScroll, -WHEEL_DELTA, {}},
                      ScrollCase{"NoConversionBit", WheelToPoint | Lines(3), -WHEEL_DELTA, {}}),
    [](const ::testing::TestParamInfo<ScrollCase>& i) { return std::string(i.param.name); });

// A high-resolution wheel (touchpad, free-spinning wheel) sends a quarter notch per event: four
// of them scroll as one notch, and the first three scroll nothing and reach no window.
TEST_F(Wheel, QuarterTurnsScrollAsOneNotch) {
    dll.SetHookFlag(0, WheelToPoint | WheelToVScroll | Lines(3), 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    WindowParams s;
    s.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE;
    s.rect = {420, 60, 720, 360};
    s.flags = probe::PF_SCROLLS;
    s.vscroll = {SB_VERT, 0, 100, 10, 50};
    HWND wb = Make(b, s);
    ASSERT_NE(wb, nullptr);
    ASSERT_TRUE(TakeFocus());
    const POINT pt = CenterOf(wb);
    const int64_t mb = b->Mark();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const size_t from = owner->records().size();
        ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA / 4));
        // Reported by the mouse hook, re-posted before the report arrives; the flush lets it
        // through the message hook.
        ASSERT_GE(WaitReport(from), 0);
        ASSERT_TRUE(b->Flush(wb));
        EXPECT_TRUE(OfMsg(b->Messages(mb, wb), WM_VSCROLL).empty()) << "not a notch yet";
        EXPECT_TRUE(OfMsg(b->Messages(mb, wb), WM_MOUSEWHEEL).empty()) << "swallowed";
    }
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA / 4));
    ASSERT_TRUE(b->WaitMessage(wb, WM_VSCROLL, kWait, nullptr, mb,
                               [](const Msg& m) { return LOWORD(m.wParam) == SB_ENDSCROLL; }));
    std::vector<int> codes;
    for (const Msg& m : OfMsg(b->Messages(mb, wb), WM_VSCROLL))
        codes.push_back(LOWORD(m.wParam));
    EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_TRUE(OfMsg(b->Messages(mb, wb), WM_MOUSEWHEEL).empty());
}

// Without conversion a quarter notch is re-posted as it came.
TEST_F(Wheel, UnconvertedQuarterTurnKeepsItsDelta) {
    dll.SetHookFlag(0, WheelToPoint | Lines(3), 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND wb = MakeTop(b, {420, 60, 720, 360});
    ASSERT_NE(wb, nullptr);
    ASSERT_TRUE(TakeFocus());
    const POINT pt = CenterOf(wb);
    for (int delta : {WHEEL_DELTA / 4, -WHEEL_DELTA / 15}) {
        SCOPED_TRACE(delta);
        const int64_t mb = b->Mark();
        ASSERT_TRUE(harness::Wheel(pt.x, pt.y, delta));
        Msg got;
        ASSERT_TRUE(b->WaitMessage(wb, WM_MOUSEWHEEL, kWait, &got, mb));
        EXPECT_EQ(static_cast<short>(HIWORD(got.wParam)), delta);
    }
}

// A window without a bar of its own scrolls the scroll-bar control beside it: the bar's parent
// receives the scroll messages with the control in lParam. The bar beside the view is found
// only through the widening of the view by a bar's thickness; without it the search would go
// on over the whole parent and take the other bar, which is level with the point.
TEST_F(Wheel, ScrollBarControlBesideTheWindow) {
    dll.SetHookFlag(0, WheelToPoint | WheelToVScroll | ScrollBarSearch | Lines(2), 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND top = MakeTop(b, {420, 60, 720, 360});
    ASSERT_NE(top, nullptr);
    HWND view = b->CreateChild(top, {0, 0, 200, 200}, 1);
    const DWORD barStyle = WS_CHILD | WS_VISIBLE | SBS_VERT;
    HWND bar = b->CreateChild(top, {200, 0, 215, 80}, 2, L"ScrollBar", barStyle);
    HWND level = b->CreateChild(top, {250, 40, 265, 200}, 3, L"ScrollBar", barStyle);
    ASSERT_TRUE(view && bar && level);
    ASSERT_TRUE(TakeFocus());
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(view);
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
    ASSERT_TRUE(b->WaitMessage(top, WM_VSCROLL, kWait, nullptr, mb,
                               [](const Msg& m) { return LOWORD(m.wParam) == SB_ENDSCROLL; }));
    std::vector<int> codes;
    for (const Msg& m : OfMsg(b->Messages(mb, top), WM_VSCROLL)) {
        codes.push_back(LOWORD(m.wParam));
        EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(bar));
    }
    EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_TRUE(OfMsg(b->Messages(mb, view), WM_MOUSEWHEEL).empty());
}

TEST_F(Wheel, CursorKeysInsteadOfScrollMessages) {
    dll.SetHookFlag(0, WheelToPoint | WheelToVScroll | CursorKeyScroll | Lines(3), 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND wb = MakeTop(b, {420, 60, 720, 360});
    ASSERT_NE(wb, nullptr);
    ASSERT_TRUE(TakeFocus());
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(wb);
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, WHEEL_DELTA));
    ASSERT_TRUE(b->WaitMessage(wb, WM_KEYUP, kWait, nullptr, mb));
    const auto downs = OfMsg(b->Messages(mb, wb), WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 3u);
    for (const Msg& m : downs) {
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_UP));
        EXPECT_EQ(static_cast<uint32_t>(m.lParam) & 0x1FF0000u,
                  0x1000000u | (MapVirtualKeyW(VK_UP, 0) << 16));
    }
    EXPECT_TRUE(OfMsg(b->Messages(mb, wb), WM_MOUSEWHEEL).empty());
}

// Shift+Ctrl+wheel on the desktop's icon view sets the volume; the view must not see Ctrl, or
// it would resize its icons. Wine has no desktop window of that kind: the probe makes one.
TEST_F(Wheel, DesktopIconViewLosesCtrlWhileDesktopVolumeIsOn) {
    struct Case {
        uint32_t mainFlag;
        WPARAM keys;
    } const cases[] = {{DesktopVolume, MK_SHIFT}, {0, MK_SHIFT | MK_CONTROL}};
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    WindowParams desk;
    desk.cls = L"Progman";
    desk.rect = {420, 60, 720, 360};
    HWND progman = Make(b, desk);
    ASSERT_NE(progman, nullptr);
    HWND icons = b->CreateChild(progman, {0, 0, 250, 250}, 1, L"SysListView32");
    ASSERT_NE(icons, nullptr);
    ASSERT_TRUE(TakeFocus());
    const POINT pt = CenterOf(icons);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainFlag);
        dll.SetHookFlag(c.mainFlag, WheelToPoint, 0, 0);
        Msg got;
        uint32_t held = 0;
        // Wine drops injected modifiers when it re-reads the X keyboard (a focus change anywhere on
        // the display); a turn that lost them on the way is repeated, at most three times. Whether
        // both were held is read from the wheel report's key byte, which the hook takes when the
        // turn arrives and re-posts with the turn: a view that lacks Ctrl only shows something
        // when Ctrl was down. A turn that Wine handed to the view itself (the focused window lost
        // the capture) carries the X server's keys instead, and is repeated too.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt && !HoldsFocusAndCapture(focused)) {
                ASSERT_TRUE(TakeFocus());
            }
            const int64_t mb = b->Mark();
            const size_t reports = owner->records().size();
            ASSERT_TRUE(MouseMove(pt.x, pt.y));
            ASSERT_TRUE(Press(VK_SHIFT));
            ASSERT_TRUE(Press(VK_CONTROL));
            ASSERT_TRUE(WheelHere(WHEEL_DELTA));
            ASSERT_TRUE(Release(VK_CONTROL));
            ASSERT_TRUE(Release(VK_SHIFT));
            ASSERT_TRUE(b->WaitMessage(icons, WM_MOUSEWHEEL, kWait, &got, mb));
            const int r = WaitReport(reports);
            ASSERT_GE(r, 0) << "wheel report to the owner";
            held =
                static_cast<uint32_t>(owner->records()[static_cast<size_t>(r)].wParam >> 24) & 0xFF;
            // Where Ctrl must be stripped, only a turn that had it counts; where it must stay,
            // a turn that shows it is enough.
            if (c.mainFlag & DesktopVolume) {
                if ((held & (MK_SHIFT | MK_CONTROL)) != (MK_SHIFT | MK_CONTROL) ||
                    !HoldsFocusAndCapture(focused)) {
                    held = 0;
                    continue;
                }
            }
            if (LOWORD(got.wParam) == c.keys) break;
        }
        if (c.mainFlag & DesktopVolume) {
            ASSERT_EQ(held & (MK_SHIFT | MK_CONTROL), static_cast<uint32_t>(MK_SHIFT | MK_CONTROL))
                << "Shift and Ctrl were down when the turn arrived";
        }
        EXPECT_EQ(LOWORD(got.wParam), c.keys);
        EXPECT_EQ(static_cast<short>(HIWORD(got.wParam)), WHEEL_DELTA);
    }
}

TEST_F(Wheel, MouseMovesAreReportedOnlyForTheRaiseFeatures) {
    HWND wa = MakeFocused();
    ASSERT_NE(wa, nullptr);
    RECT r;
    GetWindowRect(wa, &r);
    struct Case {
        uint32_t mainFlag;
        bool reported;
    } const cases[] = {{0, false}, {WheelRaise, true}, {WheelTempAlpha, true}};
    int x = (r.left + r.right) / 2 - 20;
    const int y = (r.top + r.bottom) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainFlag);
        dll.SetHookFlag(c.mainFlag, 0, 0, 0);
        owner->Clear();
        const int64_t ma = a->Mark();
        ASSERT_TRUE(MouseMove(++x, y));
        ASSERT_TRUE(a->WaitMessage(wa, WM_MOUSEMOVE, kWait, nullptr, ma));
        if (!c.reported) {
            PumpFor(kSettle);
            for (const auto& rec : owner->records())
                EXPECT_NE(rec.msg, kMouseId);
            continue;
        }
        // At most one report per 10 ms: moves go on until one comes.
        int i = -1;
        ASSERT_TRUE(WaitUntil(
            [&] {
                i = owner->WaitFor(kMouseId, 0);
                return i >= 0 || !MouseMove(++x, y);
            },
            kWait));
        ASSERT_GE(i, 0);
        const auto& rec = owner->records()[static_cast<size_t>(i)];
        EXPECT_EQ(LOWORD(rec.wParam), WM_MOUSEMOVE);
        EXPECT_EQ(HIWORD(rec.wParam), HTCLIENT);
        EXPECT_EQ(HIWORD(rec.lParam), y);
        EXPECT_GT(static_cast<short>(LOWORD(rec.lParam)), r.left);
        EXPECT_LE(static_cast<short>(LOWORD(rec.lParam)), x);
    }
}

// A window of this process: the message hook runs in this thread too, so a peek can be made
// exactly between posting and removing.
struct LocalWindow {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_VSCROLL || m == WM_MOUSEWHEEL) log().push_back({m, w, l});
        return DefWindowProcW(h, m, w, l);
    }
    static std::vector<MessageRecorder::Rec>& log() {
        static std::vector<MessageRecorder::Rec> v;
        return v;
    }
    LocalWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KeloWheelLocal";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"local", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 800,
                               100, 200, 200, nullptr, nullptr, wc.hInstance, nullptr);
        log().clear();
    }
    ~LocalWindow() { DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
};

TEST_F(Wheel, PeekWithoutRemovalConvertsNothing) {
    dll.SetHookFlag(0, WheelToVScroll | Lines(3), 0, 0);
    LocalWindow w;
    ASSERT_NE(w.hwnd, nullptr);
    PostMessageW(w.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(900, 200));
    MSG m = {};
    ASSERT_TRUE(PeekMessageW(&m, w.hwnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_NULL)) << "the caller of the peek sees no wheel";
    EXPECT_TRUE(LocalWindow::log().empty()) << "nothing scrolled by the peek";
    ASSERT_TRUE(PeekMessageW(&m, w.hwnd, 0, 0, PM_REMOVE));
    DispatchMessageW(&m);
    std::vector<int> codes;
    for (const auto& r : LocalWindow::log()) {
        EXPECT_EQ(r.msg, static_cast<UINT>(WM_VSCROLL));
        codes.push_back(LOWORD(r.wParam));
    }
    EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
}

// A rule of the wheel rule file changes the behaviour for the windows it names only, and an
// image under the next counter (the main program's answer to a rewritten file) applies at once.
TEST_F(Wheel, RuleByClassAppliesToItsWindowOnly) {
    TestDir dir;
    ASSERT_TRUE(dir.ok());
    const uint32_t global = WheelToPoint | WheelToVScroll | Lines(3);
    auto build = [&](uint32_t lines, unsigned counter) {
        char line[128];
        wsprintfA(line, "0x41|0x%08X|0||-1||14|KeloWheelRuled\r\n",
                  WheelToPoint | WheelToVScroll | Lines(lines));
        dir.Write(L"MapFlag.ini", line);
        return BuildRuleImage(dir.File(L"MapFlag.ini").c_str(), KELO_RULE_STEM_WHEEL, kRuleKey,
                              counter, nullptr);
    };
    void* first = build(1, 41);
    ASSERT_NE(first, nullptr);
    dll.SetHookFlag(0, global, 0, 41 | MapWheelImage | MapWheelRulesOn);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    WindowParams s;
    s.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE;
    s.flags = probe::PF_SCROLLS;
    s.vscroll = {SB_VERT, 0, 100, 10, 50};
    s.cls = L"KeloWheelRuled";
    s.rect = {420, 60, 720, 300};
    HWND ruled = Make(b, s);
    s.cls = L"KeloWheelPlain";
    s.rect = {420, 400, 720, 640};
    HWND plain = Make(b, s);
    ASSERT_TRUE(ruled && plain);
    ASSERT_TRUE(TakeFocus());

    auto linesFor = [&](HWND h) -> int {
        const int64_t mb = b->Mark();
        const POINT pt = CenterOf(h);
        if (!harness::Wheel(pt.x, pt.y, -WHEEL_DELTA)) return -1;
        if (!b->WaitMessage(h, WM_VSCROLL, kWait, nullptr, mb,
                            [](const Msg& m) { return LOWORD(m.wParam) == SB_ENDSCROLL; }))
            return -1;
        return static_cast<int>(OfMsg(b->Messages(mb, h), WM_VSCROLL).size()) - 1;
    };
    EXPECT_EQ(linesFor(ruled), 1);
    EXPECT_EQ(linesFor(plain), 3);

    void* second = build(5, 42);
    ASSERT_NE(second, nullptr);
    CloseHandle(first);
    dll.SetHookFlag(0, global, 0, 42 | MapWheelImage | MapWheelRulesOn);
    EXPECT_EQ(linesFor(ruled), 5);
    EXPECT_EQ(linesFor(plain), 3);
    // Rules switched off: the global word for everyone.
    dll.SetHookFlag(0, global, 0, 42 | MapWheelImage);
    EXPECT_EQ(linesFor(ruled), 3);
    CloseHandle(second);
}

// Bits that only a rule's word carries: Shift+wheel as the horizontal wheel, and the incoming
// turn let through as well when the focused window is of the destination's class.
TEST_F(Wheel, RuleOnlyBitsHorizontalWheelAndKeepingTheIncomingTurn) {
    TestDir dir;
    ASSERT_TRUE(dir.ok());
    char text[512];
    wsprintfA(text,
              "0x41|0x%08X|0||-1||14|KeloWheelHoriz\r\n"
              "0x41|0x%08X|0||-1||12|KeloProbeWnd\r\n"
              "0x41|0x%08X|0||-1||13|KeloWheelKeep\r\n",
              WheelToPoint | ShiftWheelToHWheel, WheelToPoint | KeepIncomingWheel,
              WheelToPoint | KeepIncomingWheel);
    ASSERT_TRUE(dir.Write(L"MapFlag.ini", text));
    void* image = BuildRuleImage(dir.File(L"MapFlag.ini").c_str(), KELO_RULE_STEM_WHEEL, kRuleKey,
                                 51, nullptr);
    ASSERT_NE(image, nullptr);
    dll.SetHookFlag(0, WheelToPoint, 0, 51 | MapWheelImage | MapWheelRulesOn);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    WindowParams s;
    s.rect = {420, 60, 720, 260};
    s.cls = L"KeloWheelHoriz";
    HWND horiz = Make(b, s);
    s.rect = {420, 300, 720, 500};
    s.cls = kProbeClass; // the focused window's class
    HWND same = Make(b, s);
    s.rect = {420, 540, 720, 740};
    s.cls = L"KeloWheelKeep";
    HWND other = Make(b, s);
    ASSERT_TRUE(horiz && same && other);
    ASSERT_TRUE(TakeFocus());

    int64_t ma = a->Mark(), mb = b->Mark();
    POINT pt = CenterOf(horiz);
    Msg got;
    auto isWheel = [](const Msg& m) { return m.msg == WM_MOUSEWHEEL || m.msg == WM_MOUSEHWHEEL; };
    // Wine drops injected modifiers when it re-reads the X keyboard (a focus change anywhere on
    // the display); a turn that lost them on the way is repeated, at most three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ma = a->Mark();
        mb = b->Mark();
        ASSERT_TRUE(MouseMove(pt.x, pt.y));
        ASSERT_TRUE(Press(VK_SHIFT));
        ASSERT_TRUE(WheelHere(WHEEL_DELTA));
        ASSERT_TRUE(Release(VK_SHIFT));
        ASSERT_TRUE(b->WaitMessage(horiz, 0, kWait, &got, mb, isWheel));
        if (got.msg == WM_MOUSEHWHEEL && LOWORD(got.wParam) == MK_SHIFT) break;
    }
    EXPECT_EQ(got.msg, static_cast<UINT>(WM_MOUSEHWHEEL));
    EXPECT_EQ(static_cast<short>(HIWORD(got.wParam)), -WHEEL_DELTA)
        << "away from the user scrolls left";
    EXPECT_EQ(LOWORD(got.wParam), MK_SHIFT);
    EXPECT_TRUE(OfMsg(b->Messages(mb, horiz), WM_MOUSEWHEEL).empty());

    struct Case {
        HWND dest;
        bool focusedGetsItToo;
    } const cases[] = {{same, true}, {other, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focusedGetsItToo);
        ma = a->Mark();
        mb = b->Mark();
        pt = CenterOf(c.dest);
        ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
        ASSERT_TRUE(b->WaitMessage(c.dest, WM_MOUSEWHEEL, kWait, nullptr, mb));
        if (c.focusedGetsItToo)
            EXPECT_TRUE(a->WaitMessage(fa, WM_MOUSEWHEEL, kWait, nullptr, ma));
        else
            EXPECT_TRUE(a->NoMessage(fa, WM_MOUSEWHEEL, ma, kSettle));
    }
    CloseHandle(image);
}

// Publishes a rule image with one rule, WheelPassThrough for the class "KeloWheelOver", under
// the counter; the image handle, null on failure.
void* PassThroughRule(unsigned counter) {
    TestDir dir;
    char text[128];
    wsprintfA(text, "0x41|0x%08X|0||-1||13|KeloWheelOver\r\n", WheelToPoint | WheelPassThrough);
    if (!dir.ok() || !dir.Write(L"MapFlag.ini", text)) return nullptr;
    return BuildRuleImage(dir.File(L"MapFlag.ini").c_str(), KELO_RULE_STEM_WHEEL, kRuleKey, counter,
                          nullptr);
}

// A rule with WheelPassThrough sends the turn to the window beneath the one under the cursor
// (of the same thread), e.g. through an overlay.
TEST_F(Wheel, PassThroughRuleReachesTheWindowBeneath) {
    void* image = PassThroughRule(61);
    ASSERT_NE(image, nullptr);
    dll.SetHookFlag(0, WheelToPoint, 0, 61 | MapWheelImage | MapWheelRulesOn);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND below = MakeTop(b, {420, 60, 720, 360});
    WindowParams s;
    s.cls = L"KeloWheelOver";
    s.style = WS_POPUP | WS_BORDER | WS_VISIBLE;
    s.rect = {500, 100, 640, 240};
    HWND over = Make(b, s);
    ASSERT_TRUE(below && over);
    ASSERT_TRUE(TakeFocus());
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(over);
    ASSERT_EQ(WindowFromPoint(pt), over);
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
    Msg got;
    ASSERT_TRUE(b->WaitMessage(below, WM_MOUSEWHEEL, kWait, &got, mb));
    EXPECT_EQ(got.lParam, Packed(pt));
    EXPECT_TRUE(b->NoMessage(over, WM_MOUSEWHEEL, mb, kSettle));
    CloseHandle(image);
}

// A target whose thread hangs: the focused thread does not wait for it (the report arrives while
// it still hangs), and the turn reaches it once, when it runs again.
TEST_F(Wheel, HungTargetGetsTheTurnOnceAndHoldsNobody) {
    struct Case {
        const char* name;
        uint32_t wheel;
    } const cases[] = {{"ToPoint", WheelToPoint}, {"Activate", WheelToPoint | WheelActivate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dll.SetHookFlag(0, c.wheel, 0, 0);
        HWND fa = MakeFocused();
        ASSERT_NE(fa, nullptr);
        HWND wb = MakeTop(b, {420, 60, 720, 360}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1);
        ASSERT_NE(wb, nullptr);
        const POINT pt = CenterOf(wb);
        ASSERT_TRUE(MouseMove(pt.x, pt.y));
        ASSERT_TRUE(TakeFocus());
        const int64_t ma = a->Mark(), mb = b->Mark();
        size_t from = owner->records().size();
        ASSERT_TRUE(b->HangThread(1, 1500));
        ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
        int r = WaitReport(from);
        EXPECT_GE(r, 0);
        EXPECT_TRUE(OfMsg(b->Messages(mb, wb), WM_MOUSEWHEEL).empty())
            << "reported while the target hangs";
        ASSERT_TRUE(b->WaitMessage(wb, WM_MOUSEWHEEL, 5000, nullptr, mb));
        EXPECT_TRUE(b->NoMessage(wb, WM_MOUSEWHEEL, b->Mark(), kSettle));
        EXPECT_EQ(OfMsg(b->Messages(mb, wb), WM_MOUSEWHEEL).size(), 1u) << "not doubled";
        EXPECT_TRUE(OfMsg(a->Messages(ma, fa), WM_MOUSEWHEEL).empty());
        a->ReleaseCapture(fa);
        for (auto& w : made)
            w.first->Destroy(w.second);
        made.clear();
        focused = nullptr;
    }
}

} // namespace

namespace {

// The real main program: it reads its settings and "MapFlag.ini" beside it, publishes the rule
// image, installs the hooks with its own window as owner, and on control code 4 builds the
// rewritten file's image under the next counter.
class WheelWithKelo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
        ASSERT_TRUE(dir.Copy(L"KHookW64.dll"));
        ASSERT_TRUE(dir.Copy(L"setdlg_stub.exe", L"KSetDlg64.exe"));
        ASSERT_TRUE(a.Start());
        ASSERT_TRUE(b.Start());
    }
    void TearDown() override {
        if (kelo.ok()) StopKelo(kelo, kWait);
        a.Stop();
        b.Stop();
    }
    void WriteRule(uint32_t lines) {
        char line[128];
        wsprintfA(line, "0x41|0x%08X|0||-1||14|KeloWheelRuled\r\n",
                  WheelToPoint | WheelToVScroll | (lines << 16));
        ASSERT_TRUE(dir.Write(L"MapFlag.ini", line));
    }
    // The main program is idle again: a message sent after the posted ones comes back.
    void Settle() { ASSERT_TRUE(SettleKelo(keloWnd, kWait)); }
    HWND Show(Probe& p, const wchar_t* cls, RECT rect, bool scrolls) {
        WindowParams s;
        s.cls = cls;
        s.rect = rect;
        s.style = WS_OVERLAPPEDWINDOW | (scrolls ? WS_VSCROLL : 0);
        if (scrolls) {
            s.flags = probe::PF_SCROLLS;
            s.vscroll = {SB_VERT, 0, 100, 10, 50};
        }
        HWND h = p.Create(s);
        if (h) p.Show(h, SW_SHOWNOACTIVATE);
        return h;
    }
    // Lines the window scrolls for one turn towards the user, routed from the focused window.
    int LinesFor(HWND h) {
        const int64_t mb = b.Mark();
        const POINT pt = CenterOf(h);
        if (!harness::Wheel(pt.x, pt.y, -WHEEL_DELTA)) return -1;
        if (!b.WaitMessage(h, WM_VSCROLL, kWait, nullptr, mb,
                           [](const Msg& m) { return LOWORD(m.wParam) == SB_ENDSCROLL; }))
            return -1;
        return static_cast<int>(OfMsg(b.Messages(mb, h), WM_VSCROLL).size()) - 1;
    }

    TestDir dir;
    Probe a, b;
    Process kelo;
    HWND keloWnd = nullptr;
};

TEST_F(WheelWithKelo, RuleFileAndItsRewrite) {
    ASSERT_TRUE(dir.Write(L"Kelo64.ini", "[FLAGS]\r\nMainFlag=0x0\r\nWheelFlag=0x00030011\r\n"));
    WriteRule(1);
    kelo = StartKelo(dir);
    ASSERT_TRUE(kelo.ok());
    keloWnd = WaitKeloWindow(kelo.pid(), kWait);
    ASSERT_NE(keloWnd, nullptr);
    Settle();

    HWND fa = Show(a, kProbeClass, {40, 60, 340, 360}, false);
    HWND ruled = Show(b, L"KeloWheelRuled", {420, 60, 720, 300}, true);
    HWND plain = Show(b, L"KeloWheelPlain", {420, 400, 720, 640}, true);
    ASSERT_TRUE(fa && ruled && plain);
    // Wine routes the wheel to the window under the cursor unless the focused thread holds
    // the capture; with it, the turn reaches the focused thread first, as on Windows.
    ASSERT_TRUE(a.Foreground(fa) && a.Focus(fa) && a.SetCapture(fa));
    ASSERT_TRUE(HoldsFocusAndCapture(fa));

    EXPECT_EQ(LinesFor(ruled), 1) << "the rule's word";
    EXPECT_EQ(LinesFor(plain), 3) << "the global word";

    // The settings program rewrote the file and says so with code 4.
    WriteRule(5);
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"KeloNotifyMsg"), 4, GetCurrentThreadId());
    Settle();
    EXPECT_EQ(LinesFor(ruled), 5) << "the new image under the next counter";
    EXPECT_EQ(LinesFor(plain), 3);
    a.ReleaseCapture(fa);
}

} // namespace

namespace {

// An overlay owned by a window of another thread passes the turn to its owner beneath it.
TEST_F(Wheel, PassThroughOfAnOwnedOverlayReachesItsOwner) {
    void* image = PassThroughRule(62);
    ASSERT_NE(image, nullptr);
    dll.SetHookFlag(0, WheelToPoint, 0, 62 | MapWheelImage | MapWheelRulesOn);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND ownerWnd = MakeTop(b, {420, 60, 720, 360}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1);
    ASSERT_NE(ownerWnd, nullptr);
    WindowParams s;
    s.cls = L"KeloWheelOver";
    s.style = WS_POPUP | WS_BORDER | WS_VISIBLE;
    s.rect = {500, 100, 640, 240};
    s.parent = ownerWnd;
    HWND over = Make(b, s);
    ASSERT_NE(over, nullptr);
    ASSERT_EQ(GetWindow(over, GW_OWNER), ownerWnd);
    ASSERT_TRUE(TakeFocus());
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(over);
    // Under Wine the stacking can still change for a moment after the windows show, while their
    // threads read late focus events; the turn is made once the overlay is at the point.
    ASSERT_TRUE(WaitUntil([&] { return WindowFromPoint(pt) == over; }, kWait))
        << "at the point: " << WindowFromPoint(pt) << ", overlay " << over << ", owner "
        << ownerWnd;
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
    EXPECT_TRUE(b->WaitMessage(ownerWnd, WM_MOUSEWHEEL, kWait, nullptr, mb));
    EXPECT_TRUE(b->NoMessage(over, WM_MOUSEWHEEL, mb, kSettle));
    CloseHandle(image);
}

// A scroll-bar control of another thread is read with a bound: the page-up case, which reads
// the bar, neither waits for the hung thread of the bar nor loses the turn (a failed read
// pages up).
TEST_F(Wheel, HungScrollBarControlIsReadWithABound) {
    dll.SetHookFlag(0, WheelToPoint | WheelToVScroll | ScrollBarSearch | Lines(15), 0, 0);
    HWND fa = MakeFocused();
    ASSERT_NE(fa, nullptr);
    HWND top = MakeTop(b, {420, 60, 720, 360});
    ASSERT_NE(top, nullptr);
    HWND view = b->CreateChild(top, {0, 0, 200, 200}, 1);
    HWND bar = b->CreateChild(top, {200, 0, 220, 200}, 2, L"ScrollBar",
                              WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 1);
    ASSERT_TRUE(view && bar);
    ASSERT_TRUE(TakeFocus());
    ASSERT_TRUE(b->Hang(bar, 4000));
    const int64_t mb = b->Mark();
    const POINT pt = CenterOf(view);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(harness::Wheel(pt.x, pt.y, WHEEL_DELTA));
    Msg got;
    ASSERT_TRUE(b->WaitMessage(top, WM_VSCROLL, kWait, &got, mb));
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(LOWORD(got.wParam), SB_PAGEUP);
    EXPECT_LT(took, 2000u) << "the hung bar's thread was waited for";
}

} // namespace
