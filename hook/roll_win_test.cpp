// Window roll and wheel translucency end to end: the real main program installs the hooks,
// probe windows of another process get real right clicks, middle clicks and wheel turns on
// their captions.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/config.h"
#include "hook/with_kelo_win_test.h"

using namespace harness;
using withkelo::kWait;

namespace {

const wchar_t kRollProp[] = L"kl WndHight";
const wchar_t kAlphaProp[] = L"kl WndLay";
constexpr uint32_t kAlpha5 = 5u << 24;

// What a rolled window keeps: the height the hook asks for (SM_CYMIN), or the window manager's
// own minimum tracking height when that is larger, as both Windows and Wine apply it.
int RolledHeight() {
    const int m = GetSystemMetrics(SM_CYMIN);
    const int track = GetSystemMetrics(SM_CYMINTRACK);
    return m > track ? m : track;
}

BYTE AlphaOf(HWND h) {
    BYTE a = 255;
    DWORD flags = 0;
    if (!(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        !GetLayeredWindowAttributes(h, nullptr, &a, &flags) || !(flags & LWA_ALPHA))
        return 255;
    return a;
}

class Roll : public withkelo::WithKelo {
  protected:
    bool RightClickCaption(HWND h) {
        const POINT p = CaptionPoint(h);
        if (HitTest(h, p) != HTCAPTION) return false;
        return Click(p.x, p.y, kRight);
    }
    bool WaitHeight(HWND h, int want) {
        return WaitUntil([&] { return Height(h) == want; }, kWait);
    }
};

TEST_F(Roll, RightClickOnTheCaptionRollsAndRestoresExactly) {
    StartWith(CaptionRoll);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    const int before = Height(h);
    const int64_t mark = probe.Mark();
    ASSERT_TRUE(RightClickCaption(h));
    ASSERT_TRUE(WaitHeight(h, RolledHeight())) << "height " << Height(h);
    EXPECT_EQ(Prop(h, kRollProp), before);
    EXPECT_EQ(Width(h), 420) << "only the height changes";
    // The release is swallowed with the press: no context menu, no system menu.
    EXPECT_TRUE(probe.Flush(h));
    EXPECT_TRUE(probe.Messages(mark, h, WM_NCRBUTTONUP).empty());
    EXPECT_TRUE(probe.Messages(mark, h, WM_CONTEXTMENU).empty());

    ASSERT_TRUE(RightClickCaption(h));
    ASSERT_TRUE(WaitHeight(h, before)) << "height " << Height(h);
    EXPECT_EQ(Prop(h, kRollProp), 0);
}

TEST_F(Roll, ShiftRightClickAndAWindowTooLowAreLeftAlone) {
    StartWith(CaptionRoll);
    const int low = 2 * RolledHeight() - 1;
    HWND tooLow = Front({200, 500, 600, 500 + low});
    ASSERT_NE(tooLow, nullptr);
    probe.Swallow(tooLow, WM_CONTEXTMENU);
    ASSERT_TRUE(RightClickCaption(tooLow));
    EXPECT_TRUE(probe.Flush(tooLow));
    EXPECT_EQ(Height(tooLow), low) << "less than twice its minimum height";

    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    probe.Swallow(h, WM_CONTEXTMENU);
    const POINT p = CaptionPoint(h);
    const int64_t moved = probe.Mark();
    ASSERT_TRUE(MouseMove(p.x, p.y));
    // Wine drops a modifier injected before the window's thread handled the pointer's entry:
    // Shift goes down once the window has seen the pointer on its caption, and the click waits
    // until the thread has seen Shift.
    ASSERT_TRUE(probe.WaitMessage(h, WM_NCMOUSEMOVE, kWait, nullptr, moved,
                                  [&](const Msg& m) { return m.pt.x == p.x && m.pt.y == p.y; }));
    int64_t mark = probe.Mark();
    ASSERT_TRUE(HoldKey(VK_SHIFT));
    probe.WaitMessage(h, WM_KEYDOWN, kWait, nullptr, mark,
                      [](const Msg& m) { return m.wParam == VK_SHIFT; });
    mark = probe.Mark();
    ASSERT_TRUE(MouseButton(kRight, true) && MouseButton(kRight, false));
    ASSERT_TRUE(probe.WaitMessage(h, WM_CONTEXTMENU, kWait, nullptr, mark)) << "menu as usual";
    Key(VK_SHIFT, false);
    EXPECT_EQ(Height(h), 337);
}

TEST_F(Roll, MaximizedWindowComesBackMaximizedHigh) {
    StartWith(CaptionRoll);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(probe.Show(h, SW_MAXIMIZE));
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(h) != FALSE; }, kWait));
    const int maxed = Height(h);
    ASSERT_TRUE(RightClickCaption(h));
    ASSERT_TRUE(WaitHeight(h, RolledHeight())) << "height " << Height(h);
    EXPECT_EQ(Prop(h, kRollProp), 337) << "the normal height is remembered";
    ASSERT_TRUE(RightClickCaption(h));
    // Wine: SM_CYMAXIMIZED (the work area and both frames) can pass SM_CYMAXTRACK (the screen
    // and both frames), and the window manager keeps every window within the latter; on
    // Windows the maximized height is the smaller one.
    const int cyMax = GetSystemMetrics(SM_CYMAXIMIZED), cyTrack = GetSystemMetrics(SM_CYMAXTRACK);
    ASSERT_TRUE(WaitHeight(h, cyMax < cyTrack ? cyMax : cyTrack))
        << "height " << Height(h) << ", maximized it was " << maxed;
    ASSERT_TRUE(probe.Show(h, SW_RESTORE));
    EXPECT_TRUE(WaitHeight(h, 337));
}

// A minimized window shows no caption to click on screen (Windows and Wine park it), so the
// click comes as the message it would be.
TEST_F(Roll, MinimizedWindowRollsThroughItsPlacement) {
    StartWith(CaptionRoll);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(probe.Show(h, SW_MINIMIZE));
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(h) != FALSE; }, kWait));
    RECT r = Rect(h);
    PostMessageW(h, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(r.left + 5, r.top + 5));
    ASSERT_TRUE(WaitUntil([&] { return Prop(h, kRollProp) == 337; }, kWait));
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    // The placement holds the rolled height the window asked for (under Wine 3 pixels less
    // than SM_CYMIN for an iconic window); the window manager applies its own minimum when
    // the window is shown again.
    const int placed = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
    EXPECT_GT(placed, 0);
    EXPECT_LE(placed, RolledHeight());
    ASSERT_TRUE(probe.Show(h, SW_RESTORE));
    ASSERT_TRUE(WaitHeight(h, RolledHeight())) << "comes back rolled: " << Height(h);
    ASSERT_TRUE(probe.Foreground(h));
    ASSERT_TRUE(RightClickCaption(h));
    EXPECT_TRUE(WaitHeight(h, 337)) << "height " << Height(h);
}

TEST_F(Roll, RolledWindowIsNeitherSizedNorMaximized) {
    StartWith(CaptionRoll);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(RightClickCaption(h));
    const int rolled = RolledHeight();
    ASSERT_TRUE(WaitHeight(h, rolled));

    // Caption double click, the maximize command: no maximize.
    const POINT cap = CaptionPoint(h);
    PostMessageW(h, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(cap.x, cap.y));
    PostMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    PostMessageW(h, WM_SYSCOMMAND, SC_SIZE, 0);
    ASSERT_TRUE(Quiet(h));
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_EQ(Height(h), rolled);

    // The bottom right corner sizes horizontally only.
    RECT r = Rect(h);
    const POINT corner = {r.right - 2, r.bottom - 2};
    ASSERT_EQ(HitTest(h, corner), HTBOTTOMRIGHT);
    ASSERT_TRUE(Drag(h, corner, {corner.x + 80, corner.y + 100}, WM_SIZING));
    EXPECT_TRUE(WaitUntil([&] { return Width(h) == 500; }, kWait)) << "width " << Width(h);
    EXPECT_EQ(Height(h), rolled);
    ASSERT_TRUE(probe.Flush(h));
    EXPECT_EQ(Prop(h, kRollProp), 337);
}

TEST_F(Roll, CloseRestoresTheHeightFirst) {
    StartWith(CaptionRoll);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    // The probe keeps the window after WM_CLOSE, so its height can be read afterwards.
    ASSERT_TRUE(probe.Swallow(h, WM_CLOSE));
    for (bool sent : {false, true}) {
        SCOPED_TRACE(sent ? "sent (call-window hook)" : "posted (message hook)");
        ASSERT_TRUE(probe.Foreground(h));
        ASSERT_TRUE(RightClickCaption(h));
        ASSERT_TRUE(WaitHeight(h, RolledHeight()));
        if (sent) {
            DWORD_PTR r;
            SendMessageTimeoutW(h, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kWait, &r);
        } else {
            PostMessageW(h, WM_CLOSE, 0, 0);
        }
        EXPECT_TRUE(WaitHeight(h, 337)) << "height " << Height(h);
        EXPECT_EQ(Prop(h, kRollProp), 0);
    }
}

// A window that is closed gives every rolled descendant its height back too.
TEST_F(Roll, CloseUnrollsTheDescendants) {
    StartWith(CaptionRoll);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(probe.Swallow(h, WM_CLOSE));
    HWND pane = probe.CreateChild(h, {10, 10, 210, 210}, 1);
    HWND inner = probe.CreateChild(pane, {10, 10, 110, 40}, 2, kProbeClass,
                                   WS_CHILD | WS_VISIBLE | WS_CAPTION);
    ASSERT_TRUE(pane && inner);
    // Rolled as the hook rolls a child: its height before the roll in the property.
    ASSERT_TRUE(SetPropW(inner, kRollProp, reinterpret_cast<HANDLE>(intptr_t(120))));
    PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitHeight(inner, 120)) << "height " << Height(inner);
    EXPECT_EQ(Prop(inner, kRollProp), 0);
    RECT r = Rect(inner), p = Rect(pane);
    EXPECT_EQ(r.left - p.left, 10) << "in place inside its parent";
    EXPECT_EQ(r.top - p.top, 10);
}

// Any program can set the property: a height the window cannot have is not applied.
TEST_F(Roll, ForeignRestoreHeightOutsideTheLimitsIsNotApplied) {
    StartWith(CaptionRoll);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    // Nothing was unrolled, so the release opens the menu as usual: keep it closed.
    ASSERT_TRUE(probe.Swallow(h, WM_CONTEXTMENU));
    for (intptr_t bogus : {intptr_t(100000), intptr_t(3)}) {
        SCOPED_TRACE(bogus);
        ASSERT_TRUE(SetPropW(h, kRollProp, reinterpret_cast<HANDLE>(bogus)));
        ASSERT_TRUE(RightClickCaption(h));
        ASSERT_TRUE(WaitUntil([&] { return Prop(h, kRollProp) == 0; }, kWait));
        ASSERT_TRUE(probe.Flush(h));
        EXPECT_EQ(Height(h), 337);
    }
}

TEST_F(Roll, WheelOverTheCaptionStepsTheAlpha) {
    StartWith(WheelAlpha | kAlpha5);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    const POINT p = CaptionPoint(h);
    auto turn = [&](int delta, intptr_t want) {
        const int64_t mark = probe.Mark();
        EXPECT_TRUE(Wheel(p.x, p.y, delta));
        EXPECT_TRUE(WaitUntil([&] { return Prop(h, kAlphaProp) == want; }, kWait))
            << "alpha " << Prop(h, kAlphaProp) << ", wanted " << want;
        EXPECT_TRUE(probe.Flush(h));
        EXPECT_TRUE(probe.Messages(mark, h, WM_MOUSEWHEEL).empty()) << "the window gets nothing";
        return want ? AlphaOf(h) == want : AlphaOf(h) == 255;
    };
    EXPECT_TRUE(Wheel(p.x, p.y, WHEEL_DELTA));
    EXPECT_TRUE(probe.Flush(h));
    PumpFor(100);
    EXPECT_EQ(Prop(h, kAlphaProp), 0) << "away from the user over an opaque window: nothing";
    for (intptr_t want : {125, 100, 75, 50, 25, 25})
        EXPECT_TRUE(turn(-WHEEL_DELTA, want)) << want;
    for (intptr_t want : {50, 75, 100, 125, 150, 175, 200, 225, 0})
        EXPECT_TRUE(turn(WHEEL_DELTA, want)) << want;
    EXPECT_FALSE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED) << "opaque again";
}

// A high-resolution wheel: eight eighths of a notch make one step, half a notch none. Each wait
// is for an alpha that only the right count of steps reaches.
TEST_F(Roll, HighResolutionWheelStepsTheAlphaOncePerNotch) {
    StartWith(WheelAlpha | kAlpha5);
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    const POINT p = CaptionPoint(h);
    auto turns = [&](int n, int delta) {
        for (int i = 0; i < n; ++i)
            if (!Wheel(p.x, p.y, delta)) return false;
        return true;
    };
    // Eight eighths towards the user: the first alpha, then one notch away: 150 (each delta
    // taken as a step would end at 50).
    ASSERT_TRUE(turns(8, -WHEEL_DELTA / 8));
    ASSERT_TRUE(turns(1, WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return Prop(h, kAlphaProp) >= 150; }, kWait))
        << "alpha " << Prop(h, kAlphaProp);
    EXPECT_EQ(Prop(h, kAlphaProp), 150);
    // Half a notch towards the user steps nothing; the notch away after it steps once (each
    // delta taken as a step would end at 75).
    ASSERT_TRUE(turns(4, -WHEEL_DELTA / 8));
    ASSERT_TRUE(turns(1, WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return Prop(h, kAlphaProp) >= 175; }, kWait))
        << "alpha " << Prop(h, kAlphaProp);
    EXPECT_EQ(Prop(h, kAlphaProp), 175);
    EXPECT_EQ(AlphaOf(h), 175);
}

TEST_F(Roll, MiddleClickOnTheCaptionTogglesTheAlpha) {
    StartWith(kAlpha5);
    HWND own = Front({640, 120, 940, 400});
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(probe.Layered(own, 200));
    HWND h = Front({200, 120, 620, 457});
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(Click(CaptionPoint(h).x, CaptionPoint(h).y, kMiddle));
    ASSERT_TRUE(WaitUntil([&] { return AlphaOf(h) == 125; }, kWait)) << int(AlphaOf(h));
    EXPECT_EQ(Prop(h, kAlphaProp), 125);
    ASSERT_TRUE(Click(CaptionPoint(h).x, CaptionPoint(h).y, kMiddle));
    ASSERT_TRUE(WaitUntil([&] { return AlphaOf(h) == 255; }, kWait));
    EXPECT_EQ(Prop(h, kAlphaProp), 0);

    ASSERT_TRUE(probe.Foreground(own));
    ASSERT_TRUE(Click(CaptionPoint(own).x, CaptionPoint(own).y, kMiddle));
    ASSERT_TRUE(probe.Flush(own));
    PumpFor(100);
    EXPECT_EQ(AlphaOf(own), 200) << "a window its program made layered is left alone";
    EXPECT_EQ(Prop(own, kAlphaProp), 0);
}

// One window rolled and one made translucent by the wheel, to be undone by the main program:
// by quitting, or by a settings file without both features (code 2: settings saved).
TEST_F(Roll, QuittingOrSwitchingTheFeaturesOffUndoesThem) {
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "switched off");
        StartWith(CaptionRoll | WheelAlpha | kAlpha5);
        HWND rolled = Front({200, 120, 620, 457});
        ASSERT_NE(rolled, nullptr);
        ASSERT_TRUE(RightClickCaption(rolled));
        ASSERT_TRUE(WaitHeight(rolled, RolledHeight()));
        HWND clear = Front({640, 120, 940, 400});
        ASSERT_NE(clear, nullptr);
        ASSERT_TRUE(Wheel(CaptionPoint(clear).x, CaptionPoint(clear).y, -WHEEL_DELTA));
        ASSERT_TRUE(WaitUntil([&] { return AlphaOf(clear) == 125; }, kWait));

        if (quit) {
            ASSERT_TRUE(StopKelo(kelo, kWait));
        } else {
            ASSERT_TRUE(
                dir.Write(L"Kelo64.ini", "[FLAGS]\r\nMainFlag=0x05000000\r\nWheelFlag=0x0\r\n"));
            PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"KeloNotifyMsg"), 2,
                         GetCurrentThreadId());
            Settle();
        }
        EXPECT_TRUE(WaitHeight(rolled, 337)) << "height " << Height(rolled);
        EXPECT_EQ(Prop(rolled, kRollProp), 0);
        EXPECT_TRUE(WaitUntil([&] { return AlphaOf(clear) == 255; }, kWait));
        EXPECT_EQ(Prop(clear, kAlphaProp), 0);
        probe.Destroy(rolled);
        probe.Destroy(clear);
    }
}

} // namespace
