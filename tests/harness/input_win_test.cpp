// Injected input reaches probe windows reliably, again and again.
#include <gtest/gtest.h>

#include <windowsx.h>

#include "tests/harness/harness.h"

using namespace harness;

namespace {

// Every test shares one probe process and one top-level window, created once for the suite. A test
// takes a mark from the probe's message log, injects input, then waits for the matching message
// logged after that mark, so messages left by earlier tests or loop turns can't satisfy it.
class InputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        probe_ = new Probe;
        ASSERT_TRUE(probe_->Start());
        // Every point at which the tests inject input must lie inside this window; they range from
        // x 250 to 630 and y 200 to 485. The border offsets the client area from the window's
        // corner.
        top_ = probe_->CreateTop({200, 150, 700, 550}, WS_POPUP | WS_VISIBLE | WS_BORDER);
        ASSERT_TRUE(top_);
        ASSERT_TRUE(probe_->Foreground(top_));
    }
    static void TearDownTestSuite() {
        delete probe_;
        probe_ = nullptr;
    }
    static Probe* probe_;
    static HWND top_;
};

Probe* InputTest::probe_;
HWND InputTest::top_;

// Wine hands a hardware wheel to the window under the cursor (Windows: to the focus window);
// here both are the same window.
TEST_F(InputTest, WheelArrivesWithItsDeltaAndPointEveryTime) {
    for (int i = 0; i < 20; ++i) {
        int x = 250 + i * 20;
        int y = 200 + i * 15;
        // The sign alternates and the size cycles through one to three notches: 120, -240, 360,
        // -120, 240, -360, then again. Neighbouring turns always differ, so a message from the
        // previous turn would fail the checks.
        int delta = (i % 2 ? -1 : 1) * WHEEL_DELTA * (1 + i % 3);
        // The mark comes before the injection; taken afterwards, it could already lie past the
        // message.
        int64_t mark = probe_->Mark();
        ASSERT_TRUE(Wheel(x, y, delta));
        Msg m;
        ASSERT_TRUE(probe_->WaitMessage(top_, WM_MOUSEWHEEL, 2000, &m, mark)) << "turn " << i;
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), delta) << "turn " << i;
        // For the vertical wheel lParam holds screen coordinates, so they are compared with the
        // injected point without conversion.
        EXPECT_EQ(GET_X_LPARAM(m.lParam), x) << "turn " << i;
        EXPECT_EQ(GET_Y_LPARAM(m.lParam), y) << "turn " << i;
        EXPECT_EQ(m.pt.x, x);
        EXPECT_EQ(m.pt.y, y);
        // One event, one message.
        EXPECT_EQ(probe_->Messages(mark, top_, WM_MOUSEWHEEL).size(), 1u);
    }
}

// Wine 8 puts client coordinates into WM_MOUSEHWHEEL's lParam (Windows: screen coordinates);
// GetMessagePos is right on both.
TEST_F(InputTest, HorizontalWheelArrives) {
    int64_t mark = probe_->Mark();
    ASSERT_TRUE(Wheel(400, 300, WHEEL_DELTA, true));
    Msg m;
    ASSERT_TRUE(probe_->WaitMessage(top_, WM_MOUSEHWHEEL, 2000, &m, mark));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), WHEEL_DELTA);
    EXPECT_EQ(m.pt.x, 400);
    EXPECT_EQ(m.pt.y, 300);
}

TEST_F(InputTest, ClicksArriveAtTheirClientPoint) {
    // Button messages carry client coordinates, so the client area's screen origin is subtracted
    // below. With an origin of (201, 151), the first click at (260, 220) would have to arrive as
    // (59, 69).
    POINT origin = {0, 0};
    ClientToScreen(top_, &origin);
    for (int i = 0; i < 10; ++i) {
        int x = 260 + i * 30;
        int y = 220 + i * 20;
        Button b = i % 2 ? kRight : kLeft;
        UINT down = b == kLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        UINT up = b == kLeft ? WM_LBUTTONUP : WM_RBUTTONUP;
        int64_t mark = probe_->Mark();
        ASSERT_TRUE(Click(x, y, b));
        Msg md, mu;
        ASSERT_TRUE(probe_->WaitMessage(top_, down, 2000, &md, mark)) << "click " << i;
        ASSERT_TRUE(probe_->WaitMessage(top_, up, 2000, &mu, mark)) << "click " << i;
        // Both waits search from the same mark, so their success doesn't prove the order; the
        // log's sequence numbers do.
        EXPECT_LT(md.seq, mu.seq);
        EXPECT_EQ(GET_X_LPARAM(md.lParam), x - origin.x);
        EXPECT_EQ(GET_Y_LPARAM(md.lParam), y - origin.y);
    }
}

TEST_F(InputTest, MovesArriveAsMouseMoves) {
    for (int i = 0; i < 10; ++i) {
        int x = 300 + i * 7;
        int y = 400 - i * 9;
        int64_t mark = probe_->Mark();
        ASSERT_TRUE(MouseMove(x, y)) << "cursor not at the point, move " << i;
        // Windows can also send WM_MOUSEMOVE for other positions, so only a message with exactly
        // this point counts.
        ASSERT_TRUE(probe_->WaitMessage(top_, WM_MOUSEMOVE, 2000, nullptr, mark,
                                        [&](const Msg& m) { return m.pt.x == x && m.pt.y == y; }))
            << "move " << i;
    }
}

TEST_F(InputTest, KeysReachTheFocusWindow) {
    // Keys go to the focus window of the foreground thread, not to the window under the cursor, so
    // both are set again here.
    ASSERT_TRUE(probe_->Foreground(top_));
    ASSERT_TRUE(probe_->Focus(top_));
    for (int i = 0; i < 5; ++i) {
        int64_t mark = probe_->Mark();
        ASSERT_TRUE(KeyChord({VK_CONTROL, 'A'}));
        Msg ctrl, a, aup;
        ASSERT_TRUE(probe_->WaitMessage(top_, WM_KEYDOWN, 2000, &ctrl, mark,
                                        [](const Msg& m) { return m.wParam == VK_CONTROL; }));
        ASSERT_TRUE(probe_->WaitMessage(top_, WM_KEYDOWN, 2000, &a, mark,
                                        [](const Msg& m) { return m.wParam == 'A'; }));
        ASSERT_TRUE(probe_->WaitMessage(top_, WM_KEYUP, 2000, &aup, mark,
                                        [](const Msg& m) { return m.wParam == 'A'; }));
        EXPECT_LT(ctrl.seq, a.seq);
        EXPECT_LT(a.seq, aup.seq);
        // Ctrl+A is translated into the control character 1.
        EXPECT_TRUE(probe_->WaitMessage(top_, WM_CHAR, 2000, nullptr, mark,
                                        [](const Msg& m) { return m.wParam == 1; }));
    }
    // Everything released again.
    EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
}

// Wine drops injected modifiers when the pointer moves; the harness holds them through moves,
// wheel turns and clicks, and ReleaseInput() lets go of everything.
TEST_F(InputTest, ModifiersStayHeldThroughMovesUntilReleased) {
    ASSERT_TRUE(Key(VK_SHIFT, true));
    ASSERT_TRUE(Key(VK_CONTROL, true));
    for (int i = 0; i < 5; ++i) {
        int64_t mark = probe_->Mark();
        ASSERT_TRUE(Wheel(300 + i * 40, 300, WHEEL_DELTA));
        Msg m;
        ASSERT_TRUE(probe_->WaitMessage(top_, WM_MOUSEWHEEL, 2000, &m, mark)) << "turn " << i;
        // wParam's low word also has bits for mouse buttons; the mask keeps just Shift and Ctrl,
        // and both must be set.
        EXPECT_EQ(GET_KEYSTATE_WPARAM(m.wParam) & (MK_SHIFT | MK_CONTROL), MK_SHIFT | MK_CONTROL)
            << "turn " << i;
    }
    // A held button joins the two keys so that the release below is checked for mouse and keyboard
    // alike.
    ASSERT_TRUE(MouseButton(kLeft, true));
    ASSERT_TRUE(MouseMove(420, 320));
    // The top bit of the SHORT result means "down", so a held key reads as negative.
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) < 0 && GetAsyncKeyState(VK_CONTROL) < 0 &&
                GetAsyncKeyState(VK_LBUTTON) < 0);
    ReleaseInput();
    // The condition is polled for up to two seconds and needs all three to be up at once.
    EXPECT_TRUE(WaitUntil(
        [] {
            return GetAsyncKeyState(VK_SHIFT) >= 0 && GetAsyncKeyState(VK_CONTROL) >= 0 &&
                   GetAsyncKeyState(VK_LBUTTON) >= 0;
        },
        2000));
}

TEST_F(InputTest, NothingArrivesAtAWindowNotUnderTheCursor) {
    HWND other = probe_->CreateTop({800, 150, 1000, 350}, WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 1);
    ASSERT_TRUE(other);
    int64_t mark = probe_->Mark();
    ASSERT_TRUE(Wheel(400, 300, WHEEL_DELTA));
    // Waiting for the wheel at the window under the cursor first shows that the turn was
    // delivered; only then does silence at the other window mean anything. These checks don't end
    // the test on failure, so the extra window is still destroyed.
    EXPECT_TRUE(probe_->WaitMessage(top_, WM_MOUSEWHEEL, 2000, nullptr, mark));
    EXPECT_TRUE(probe_->NoMessage(other, WM_MOUSEWHEEL, mark, 100));
    EXPECT_TRUE(probe_->Destroy(other));
}

} // namespace
