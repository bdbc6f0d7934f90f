// Snapping, translucency and size reports for real: probe windows in another process moved
// and sized by injected mouse input, with the hook DLL's call-window hook installed from here
// and its reports recorded by a window of this process.
//
// Under a bare X server Wine runs its own move/size loop only for unmanaged windows; the test
// prefix sets "Managed"="N" (scripts/wine-env). Wine proposes each move step from the last
// rectangle the window accepted plus the mouse motion, where Windows starts from the drag
// start; the step is rebuilt from the cursor and the offset taken at the start, so both end
// where the cursor says.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/config.h"
#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr UINT kCallWndMsg = 0x8016;

using Dll = harness::HookExports;

uint32_t Distance(uint32_t px) {
    return WithFlagField(0, SnapPixels, px);
}
uint32_t Level(uint32_t level) {
    return WithFlagField(0, MoveSizeAlpha, level);
}

RECT RectOf(HWND h) {
    RECT r = {};
    GetWindowRect(h, &r);
    return r;
}

::testing::AssertionResult SameRect(const RECT& want, const RECT& got) {
    if (EqualRect(&want, &got)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "want (" << want.left << "," << want.top << ")-(" << want.right << "," << want.bottom
           << ") got (" << got.left << "," << got.top << ")-(" << got.right << "," << got.bottom
           << ")";
}

bool Layered(HWND h, BYTE* alpha) {
    if (!(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED)) return false;
    BYTE a = 255;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(h, &key, &a, &flags)) return false;
    if (alpha) *alpha = a;
    return true;
}

class Snapping : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll"))) << "the DLL or an export is missing";
        probe = new Probe();
        ASSERT_TRUE(probe->Start());
    }
    static void TearDownTestSuite() {
        delete probe;
        probe = nullptr;
        if (dll.module) {
            dll.SetHookFlag(0, 0, 0, 0);
            FreeLibrary(dll.module);
        }
    }
    void SetUp() override {
        ASSERT_NE(probe, nullptr);
        owner = new MessageRecorder(kCallWndMsg);
        dll.UnHookCallWnd();
        ASSERT_EQ(dll.SetHookCallWnd(owner->hwnd(), kCallWndMsg, 0), 1);
    }
    void TearDown() override {
        MouseButton(kLeft, false);
        Key(VK_CONTROL, false);
        Key(VK_SHIFT, false);
        for (HWND h : made)
            probe->Destroy(h);
        made.clear();
        dll.UnHookCallWnd();
        dll.SetHookFlag(0, 0, 0, 0);
        delete owner;
    }

    void Flags(uint32_t wndFlag) { dll.SetHookFlag(0, 0, wndFlag, 0); }

    HWND Top(const RECT& r, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
        HWND h = probe->CreateTop(r, style);
        if (h) made.push_back(h);
        return h;
    }

    // A point on the caption, checked with the window's own hit test.
    static POINT Caption(HWND h) {
        RECT r = RectOf(h);
        POINT p = {(r.left + r.right) / 2,
                   r.top + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
        return p;
    }
    static LRESULT HitTest(HWND h, POINT p) {
        DWORD_PTR hit = 0;
        SendMessageTimeoutW(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y), SMTO_ABORTIFHUNG, 1000, &hit);
        return static_cast<LRESULT>(hit);
    }

    // Presses the left button at `from`, moves to `to` in `steps` equal steps, each waited for
    // as a step message of the loop, and releases (unless keepDown). `between` runs after each
    // step with its index.
    bool Drag(HWND h, POINT from, POINT to, int steps, UINT stepMsg, bool keepDown = false,
              const std::function<void(int)>& between = nullptr) {
        // Active beforehand, so that the click does not move the focus while the loop runs
        // (Wine would end the loop when the focus change arrives a moment later).
        Activate(GetAncestor(h, GA_ROOT));
        if (!MouseMove(from.x, from.y)) return false;
        const int64_t start = probe->Mark();
        if (!MouseButton(kLeft, true)) return false;
        // The loop takes its start point when it begins: moving before that would lose motion.
        if (!probe->WaitMessage(h, WM_ENTERSIZEMOVE, 2000, nullptr, start)) {
            ADD_FAILURE() << "the move/size loop did not start";
            return false;
        }
        for (int i = 1; i <= steps; ++i) {
            const int x = from.x + (to.x - from.x) * i / steps;
            const int y = from.y + (to.y - from.y) * i / steps;
            if (!StepTo(h, x, y, stepMsg)) {
                ADD_FAILURE() << "no step message after step " << i;
                return false;
            }
            if (between) between(i);
        }
        if (keepDown) return true;
        return Release(h);
    }
    void Activate(HWND top) {
        probe->Foreground(top);
        Settle(top);
    }
    // One mouse step of a running loop, waited for as its step message. Now and then Wine's
    // loop drops one injected motion (the pointer warp that goes with it comes back as an X
    // event with the same position): the step is then made again through a neighbouring pixel.
    bool StepTo(HWND h, int x, int y, UINT stepMsg) {
        int64_t mark = probe->Mark();
        if (!MouseMove(x, y)) return false;
        if (!probe->WaitMessage(h, stepMsg, 500, nullptr, mark)) {
            mark = probe->Mark();
            if (!MouseMove(x + 1, y) || !MouseMove(x, y)) return false;
            if (!probe->WaitMessage(h, stepMsg, 2000, nullptr, mark)) return false;
        }
        Settle(h);
        return true;
    }
    // The loop handles a sent message only between two steps: once it is answered, the window
    // stands where the last step put it.
    static void Settle(HWND h) {
        DWORD_PTR r = 0;
        SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
    }
    bool Release(HWND h) {
        const int64_t mark = probe->Mark();
        return MouseButton(kLeft, false) &&
               probe->WaitMessage(h, WM_EXITSIZEMOVE, 2000, nullptr, mark);
    }

    // The reports received so far (pumping until the end report has arrived).
    std::vector<MessageRecorder::Rec> Reports(HWND h) {
        WaitUntil(
            [&] {
                for (const auto& r : owner->records())
                    if ((r.wParam == WM_EXITSIZEMOVE || r.wParam == WM_CAPTURECHANGED) &&
                        reinterpret_cast<HWND>(r.lParam) == h)
                        return true;
                return false;
            },
            2000);
        return owner->records();
    }

    static Dll dll;
    static Probe* probe;
    MessageRecorder* owner = nullptr;
    std::vector<HWND> made;
};
Dll Snapping::dll;
Probe* Snapping::probe = nullptr;

TEST_F(Snapping, CaptionPointIsOnTheCaption) {
    HWND w = Top({300, 400, 600, 600});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(HitTest(w, Caption(w)), HTCAPTION);
}

// The left edge released 5 px from the monitor's left edge with a distance of 10 ends flush; at
// 10 px the bound is strict and the window stays where the cursor put it.
TEST_F(Snapping, MonitorEdgeWithinTheDistanceOnly) {
    struct Case {
        int finalLeft;
        int wantLeft;
    };
    const Case cases[] = {{5, 0}, {10, 10}, {-4, 0}};
    Flags(Snap | Distance(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finalLeft);
        HWND w = Top({200, 400, 500, 600});
        ASSERT_NE(w, nullptr);
        POINT from = Caption(w);
        POINT to = {from.x - (200 - c.finalLeft), from.y};
        ASSERT_TRUE(Drag(w, from, to, 20, WM_MOVING));
        EXPECT_TRUE(SameRect({c.wantLeft, 400, c.wantLeft + 300, 600}, RectOf(w)));
        probe->Destroy(w);
    }
}

// A window brought near another window's visible left edge docks against it and, touching
// it, slides flush with its top corner; the steps in between follow the cursor at the offset
// taken at the start.
TEST_F(Snapping, DocksToAnotherWindowAndSlidesToItsCorner) {
    Flags(Snap | Distance(10));
    HWND target = Top({600, 200, 900, 500});
    HWND w = Top({100, 450, 300, 600});
    ASSERT_TRUE(target && w);
    POINT from = Caption(w);
    // Right edge to 594 (6 px before the target's left edge), top to 204.
    POINT to = {from.x + 294, from.y - 246};
    const int dx = 294 * 12 / 24, dy = -246 * 12 / 24;
    const RECT halfway = {100 + dx, 450 + dy, 300 + dx, 600 + dy};
    bool followed = false;
    ASSERT_TRUE(Drag(w, from, to, 24, WM_MOVING, false, [&](int i) {
        // Halfway the window is far from every edge: exactly where the cursor says.
        if (i == 12)
            followed = WaitUntil(
                [&] {
                    RECT r = RectOf(w);
                    return EqualRect(&halfway, &r) != FALSE;
                },
                1000);
    }));
    EXPECT_TRUE(followed);
    EXPECT_TRUE(SameRect({400, 200, 600, 350}, RectOf(w)));
}

// Leaving a docked position: within the distance it stays docked; beyond it the window is back
// under the cursor at the start offset (Wine's proposal from the snapped rectangle would leave
// it shifted by the snap).
TEST_F(Snapping, LeavesTheSnapAtTheCursorOffset) {
    Flags(Snap | Distance(10));
    HWND w = Top({200, 400, 500, 600});
    ASSERT_NE(w, nullptr);
    POINT from = Caption(w);
    // Left edge to 6: snapped to 0. Then right in steps of one pixel.
    ASSERT_TRUE(Drag(w, from, {from.x - 194, from.y}, 20, WM_MOVING, true));
    EXPECT_EQ(RectOf(w).left, 0);
    const POINT at = {from.x - 194, from.y};
    auto stepTo = [&](int dx) { return StepTo(w, at.x + dx, at.y, WM_MOVING); };
    for (int dx = 1; dx <= 3; ++dx)
        ASSERT_TRUE(stepTo(dx));
    EXPECT_EQ(RectOf(w).left, 0) << "the cursor's left edge at 9 is within the distance";
    for (int dx = 4; dx <= 20; ++dx)
        ASSERT_TRUE(stepTo(dx));
    ASSERT_TRUE(Release(w));
    EXPECT_EQ(RectOf(w).left, 26) << "the cursor's place, 6 + 20, not the snapped one + 20";
}

// Ctrl or Shift held leaves every step as the system proposed it; once the key is released the
// steps snap again.
TEST_F(Snapping, CtrlOrShiftLeavesTheStepsAlone) {
    Flags(Snap | Distance(10));
    for (WORD key : {VK_CONTROL, VK_SHIFT}) {
        SCOPED_TRACE(key);
        HWND w = Top({200, 400, 500, 600});
        ASSERT_NE(w, nullptr);
        POINT from = Caption(w);
        POINT to = {from.x - 195, from.y};
        int lost = 0;
        ASSERT_TRUE(Drag(w, from, to, 8, WM_MOVING, true, [&](int i) {
            if (i == 1) {
                Key(key, true);
                // Under Wine the loop's window takes the X focus a moment later, and Wine then
                // reads the keyboard from the X server again, which knows nothing of injected
                // keys: the key is dropped once. Wait for that and press it again.
                if (WaitUntil([&] { return GetAsyncKeyState(key) >= 0; }, 300)) Key(key, true);
            } else if (GetAsyncKeyState(key) >= 0) {
                ++lost;
            }
        }));
        ASSERT_EQ(lost, 0) << "the key did not stay down";
        EXPECT_EQ(RectOf(w).left, 5);
        ASSERT_TRUE(Key(key, false));
        // The loop's thread may see the release a step late: step on until it snaps, the left
        // edge still within the distance.
        bool snapped = false;
        for (int dx = 1; dx <= 3 && !snapped; ++dx) {
            ASSERT_TRUE(StepTo(w, to.x + dx, to.y, WM_MOVING));
            snapped = RectOf(w).left == 0;
        }
        EXPECT_TRUE(snapped) << "released: the steps snap again";
        ASSERT_TRUE(Release(w));
        probe->Destroy(w);
    }
}

// Sizing the left edge towards a window's right edge: the snap would leave the window narrower
// than its minimum track width, so it stops at that width.
TEST_F(Snapping, SizingStopsAtTheMinimumTrackSize) {
    Flags(Snap | Distance(10));
    const int minW = GetSystemMetrics(SM_CXMINTRACK);
    const int right = 700;
    // The target's right edge lies 5 px inside the smallest width the window may have.
    HWND target = Top({200, 300, right - minW + 5, 500});
    HWND w = Top({400, 320, right, 480});
    ASSERT_TRUE(target && w);
    POINT from = {400 + 1, 400};
    ASSERT_EQ(HitTest(w, from), HTLEFT);
    POINT to = {right - minW + 1, 400};
    ASSERT_TRUE(Drag(w, from, to, 20, WM_SIZING));
    RECT r = RectOf(w);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.right - r.left, minW);
}

// A border drag onto the monitor's bottom edge: the size snaps, and with SizeTip the sizes are
// reported, the snapped steps with their final rectangle.
TEST_F(Snapping, SizingSnapsAndReportsTheFinalSize) {
    Flags(Snap | SizeTip | Distance(10));
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    HWND w = Top({300, screenH - 300, 600, screenH - 100});
    ASSERT_NE(w, nullptr);
    RECT r0 = RectOf(w);
    POINT from = {450, r0.bottom - 2};
    ASSERT_EQ(HitTest(w, from), HTBOTTOM);
    POINT to = {450, screenH - 6};
    owner->Clear();
    ASSERT_TRUE(Drag(w, from, to, 16, WM_SIZING));
    RECT r = RectOf(w);
    EXPECT_EQ(r.bottom, screenH);
    auto recs = Reports(w);
    // Activation reports come too: only the move/size ones are looked at.
    std::vector<MessageRecorder::Rec> moveSize;
    for (const auto& rec : recs)
        if (LOWORD(rec.wParam) != WM_NCACTIVATE) moveSize.push_back(rec);
    ASSERT_FALSE(moveSize.empty());
    EXPECT_EQ(moveSize.front().wParam, static_cast<WPARAM>(WM_ENTERSIZEMOVE));
    EXPECT_EQ(reinterpret_cast<HWND>(moveSize.front().lParam), w);
    int sizing = 0;
    LPARAM lastSize = 0;
    for (const auto& rec : recs) {
        if (LOWORD(rec.wParam) == WM_SIZING) {
            ++sizing;
            EXPECT_EQ(HIWORD(rec.wParam), WMSZ_BOTTOM);
            lastSize = rec.lParam;
        }
    }
    EXPECT_GE(sizing, 1);
    EXPECT_EQ(LOWORD(lastSize), 300);
    EXPECT_EQ(HIWORD(lastSize), screenH - r0.top) << "the snapped height, not the proposed one";
}

// MoveAlpha: translucent (level 5, alpha 125) from the first real step to the end of the move,
// opaque again afterwards. A window that has layering of its own keeps it all along.
TEST_F(Snapping, MoveAlphaDuringTheMoveOnly) {
    Flags(MoveAlpha | Level(5));
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own layering" : "plain");
        HWND w = Top({200, 400, 500, 600});
        ASSERT_NE(w, nullptr);
        if (own) {
            ASSERT_TRUE(probe->Layered(w, 200));
        }
        POINT from = Caption(w);
        BYTE during = 0;
        bool layeredDuring = false;
        ASSERT_TRUE(Drag(w, from, {from.x + 40, from.y + 20}, 4, WM_MOVING, true, [&](int i) {
            if (i == 4)
                layeredDuring =
                    WaitUntil([&] { return Layered(w, &during) && during != 255; }, 500);
        }));
        EXPECT_TRUE(layeredDuring);
        EXPECT_EQ(during, own ? 200 : 125);
        ASSERT_TRUE(Release(w));
        BYTE after = 0;
        WaitUntil([&] { return Layered(w, &after) == own; }, 1000);
        EXPECT_EQ(Layered(w, &after), own);
        if (own) {
            EXPECT_EQ(after, 200);
        }
        probe->Destroy(w);
    }
}

// A window whose procedure takes 20 ms and more to answer WM_GETMINMAXINFO is moved without
// snapping (the send to a window of the hook's own thread is a direct call, so the time-out
// alone would not catch it: the answer is timed).
TEST_F(Snapping, SlowMinMaxAnswerMeansNoSnapping) {
    Flags(Snap | Distance(10));
    HWND w = Top({200, 400, 500, 600});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(probe->Delay(w, WM_GETMINMAXINFO, 40));
    POINT from = Caption(w);
    ASSERT_TRUE(Drag(w, from, {from.x - 195, from.y}, 10, WM_MOVING));
    EXPECT_EQ(RectOf(w).left, 5);
    ASSERT_TRUE(probe->ClearRules(w));
    from = Caption(w);
    ASSERT_TRUE(Drag(w, from, {from.x + 1, from.y}, 1, WM_MOVING));
    EXPECT_EQ(RectOf(w).left, 0) << "answering at once, it snaps again";
}

// Without snapping the size reports come from the hook with the proposed rectangles, and the
// sizes that took effect are reported with the edge; SizeAlpha makes the window translucent
// while it is sized.
TEST_F(Snapping, SizeAlphaAndReportsWithoutSnapping) {
    Flags(SizeAlpha | SizeTip | Level(4));
    HWND w = Top({300, 300, 600, 500});
    ASSERT_NE(w, nullptr);
    POINT from = {598, 400};
    ASSERT_EQ(HitTest(w, from), HTRIGHT);
    owner->Clear();
    BYTE during = 255;
    bool layered = false;
    ASSERT_TRUE(Drag(w, from, {from.x + 40, from.y}, 4, WM_SIZING, true, [&](int i) {
        if (i == 4) layered = WaitUntil([&] { return Layered(w, &during) && during == 100; }, 500);
    }));
    EXPECT_TRUE(layered) << "level 4: alpha 100";
    ASSERT_TRUE(Release(w));
    auto recs = Reports(w);
    EXPECT_FALSE(Layered(w, nullptr));
    int sizing = 0, changed = 0;
    for (const auto& r : recs) {
        if (LOWORD(r.wParam) == WM_SIZING) {
            ++sizing;
            EXPECT_EQ(HIWORD(r.wParam), WMSZ_RIGHT);
            EXPECT_EQ(HIWORD(r.lParam), 200);
        }
        if (LOWORD(r.wParam) == WM_WINDOWPOSCHANGED) {
            ++changed;
            EXPECT_EQ(HIWORD(r.wParam), WMSZ_RIGHT);
        }
    }
    EXPECT_GE(sizing, 4);
    EXPECT_GE(changed, 1);
    EXPECT_EQ(RectOf(w).right, 640);
}

// A window destroyed in the middle of its move: the end is reported, nothing is left behind,
// and the next window of the process snaps again. (Wine's probe then no longer quits when
// asked, the loop of the destroyed window living on in it: this probe of its own is ended.)
TEST_F(Snapping, WindowDestroyedDuringItsMove) {
    Flags(Snap | SizeTip | Distance(10));
    Probe own;
    ASSERT_TRUE(own.Start());
    Probe* shared = probe;
    probe = &own;
    struct Restore {
        Probe** slot;
        Probe* value;
        ~Restore() { *slot = value; }
    } restore = {&probe, shared};
    HWND w = own.CreateTop({200, 400, 500, 600});
    ASSERT_NE(w, nullptr);
    POINT from = Caption(w);
    ASSERT_TRUE(Drag(w, from, {from.x - 50, from.y}, 5, WM_MOVING, true));
    owner->Clear();
    ASSERT_TRUE(own.Destroy(w));
    MouseButton(kLeft, false);
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const auto& r : owner->records())
                if ((r.wParam == WM_CAPTURECHANGED || r.wParam == WM_EXITSIZEMOVE) &&
                    reinterpret_cast<HWND>(r.lParam) == w)
                    return true;
            return false;
        },
        2000));
    HWND next = own.CreateTop({200, 400, 500, 600});
    ASSERT_NE(next, nullptr);
    from = Caption(next);
    ASSERT_TRUE(Drag(next, from, {from.x - 195, from.y}, 10, WM_MOVING));
    EXPECT_EQ(RectOf(next).left, 0);
    TerminateProcess(own.process(), 0);
    WaitForSingleObject(own.process(), 2000);
}
} // namespace

namespace {

// A child window that has a frame of its own (a child dialog) snaps to its parent's client
// edges; a plain child control never snaps. The plain control has no caption to drag, so its
// move is started as a caption drag would start it, with SC_MOVE + HTCAPTION while the button
// is held.
TEST_F(Snapping, ChildWithFrameSnapsToParentClientPlainControlDoesNot) {
    Flags(Snap | Distance(10));
    HWND parent = Top({100, 100, 700, 600});
    ASSERT_NE(parent, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(parent, &client));
    POINT origin = {0, 0};
    ClientToScreen(parent, &origin);
    struct Case {
        const char* name;
        DWORD style;
        int wantLeft; // client coordinates
    };
    const Case cases[] = {
        {"dialog", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, 0},
        {"control", WS_CHILD | WS_VISIBLE | WS_BORDER, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND child = probe->CreateChild(parent, {100, 100, 300, 250}, 7, kProbeClass, c.style);
        ASSERT_NE(child, nullptr);
        const RECT r = RectOf(child);
        RECT after = r;
        // Now and then Wine runs a child's loop without moving the child, or drops the press
        // (the parent's activation arriving meanwhile): such a run is made again.
        for (int attempt = 0; attempt < 3 && after.left == r.left; ++attempt) {
            const POINT from = {(r.left + r.right) / 2, r.top + 12};
            Activate(parent);
            ASSERT_TRUE(MouseMove(from.x, from.y));
            int64_t mark = probe->Mark();
            ASSERT_TRUE(MouseButton(kLeft, true));
            bool pressed = probe->WaitMessage(child, 0, 1000, nullptr, mark, [](const Msg& m) {
                return m.msg == WM_LBUTTONDOWN || m.msg == WM_NCLBUTTONDOWN;
            });
            if (pressed && (c.style & WS_CAPTION) != WS_CAPTION) {
                ASSERT_TRUE(PostMessageW(child, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0));
            }
            if (!pressed || !probe->WaitMessage(child, WM_ENTERSIZEMOVE, 1000, nullptr, mark)) {
                MouseButton(kLeft, false);
                Settle(child);
                continue;
            }
            const int dx = (origin.x + 5) - r.left;
            for (int i = 1; i <= 10; ++i)
                ASSERT_TRUE(StepTo(child, from.x + dx * i / 10, from.y, WM_MOVING));
            ASSERT_TRUE(Release(child));
            after = RectOf(child);
        }
        EXPECT_EQ(after.left - origin.x, c.wantLeft);
        probe->Destroy(child);
    }
}

} // namespace
