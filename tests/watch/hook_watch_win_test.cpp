// The hook watchdog end to end: the real Kelo64.exe with a test build of the hook DLL that can
// lose a hook the way the system loses one (its handle removed behind the owner's back), probe
// processes with real windows, real injected wheel input. After the loss one turn goes astray;
// the next works again.
//
// Wine delivers a hardware wheel to the window under the cursor, Windows to the thread with the
// keyboard focus; the focused probe window holds the capture, so the turn reaches its thread
// first, as on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr DWORD kWait = 5000;
// WheelToPoint, WheelToVScroll, three lines.
constexpr char kSettings[] = "[FLAGS]\r\nMainFlag=0x0\r\nWheelFlag=0x00030011\r\n";
// Longer than the time in which a wheel message may still be the mouse hook's re-post.
constexpr DWORD kPastRepostMs = 600;
// The remapper on from the start: X2 becomes Shift+K, held while X2 is; the raise by the wheel
// over a caption (so the mouse hook also reports moves).
constexpr char kRemapSettings[] = "[FLAGS]\r\nMainFlag=0x4\r\nWheelFlag=0x00030011\r\n"
                                  "[MouseBtn]\r\nBtnFlag=0x1\r\nSetNum=1\r\n"
                                  "BtnSet0=0x036000:0x0000044B\r\n";
// The remapper's turns to the window under the point (and an X1 entry, without which it does
// not start).
constexpr char kTurnToPointSettings[] = "[FLAGS]\r\nMainFlag=0x0\r\nWheelFlag=0x00030011\r\n"
                                        "[MouseBtn]\r\nBtnFlag=0x3\r\nSetNum=1\r\n"
                                        "BtnSet0=0x035000:0x0000064B\r\n";
// Window roll by a right click on the caption.
constexpr char kRollSettings[] = "[FLAGS]\r\nMainFlag=0x200\r\nWheelFlag=0x00030011\r\n";

using DropHookFn = int (*)(int);
using HookOfFn = HHOOK (*)(int);

bool HoldsFocusAndCapture(HWND h) {
    GUITHREADINFO gi = {};
    gi.cbSize = sizeof gi;
    return GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gi) && gi.hwndCapture == h &&
           gi.hwndFocus == h && GetForegroundWindow() == h;
}

size_t Count(const std::vector<Msg>& all, UINT msg) {
    size_t n = 0;
    for (const Msg& m : all)
        n += m.msg == msg;
    return n;
}

// Wine: a main program that ran on a second desktop leaves its global hooks behind when it is
// killed, and they go on redirecting the wheel. Each copy of the hook DLL that some process
// still maps holds their handles in its shared block with an owner that is gone, and an
// install over a gone owner removes what is left; the install is then undone.
void ClearLeftoverHooks(const std::wstring& ours) {
    std::vector<std::wstring> copies;
    HANDLE procs = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32FirstW(procs, &pe); more; more = Process32NextW(procs, &pe)) {
        HANDLE mods = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pe.th32ProcessID);
        MODULEENTRY32W me = {};
        me.dwSize = sizeof me;
        for (BOOL m = Module32FirstW(mods, &me); m; m = Module32NextW(mods, &me))
            if (_wcsicmp(me.szModule, L"KHookW64.dll") == 0 &&
                _wcsicmp(me.szExePath, ours.c_str()) != 0)
                copies.emplace_back(me.szExePath);
        CloseHandle(mods);
    }
    CloseHandle(procs);
    MessageRecorder owner;
    for (const std::wstring& path : copies) {
        HookExports dll;
        if (!dll.Load(path)) continue;
        if (dll.SetHookGetMsg(owner.hwnd(), 0x8015, 0) == 1) dll.UnHookGetMsg();
        if (dll.SetHookCallWnd(owner.hwnd(), 0x8016, 0) == 1) dll.UnHookCallWnd();
        if (dll.SetHookMouse(owner.hwnd(), 0x8017, 0) == 1) dll.UnHookMouse();
        dll.Free();
    }
}

class HookWatchdog : public ::testing::Test {
  protected:
    virtual const char* Settings() const { return kSettings; }
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
        ASSERT_TRUE(dir.Copy(L"KHookW64_t.dll", L"KHookW64.dll"));
        ASSERT_TRUE(dir.Copy(L"setdlg_stub.exe", L"KSetDlg64.exe"));
        ASSERT_TRUE(dir.Write(L"Kelo64.ini", Settings()));
        ClearLeftoverHooks(dir.File(L"KHookW64.dll"));
        // The same file as the main program's: the same shared block.
        dll = LoadLibraryW(dir.File(L"KHookW64.dll").c_str());
        ASSERT_NE(dll, nullptr);
        FARPROC drop = GetProcAddress(dll, "KeloTestDropHook");
        FARPROC of = GetProcAddress(dll, "KeloTestHookOf");
        ASSERT_TRUE(drop && of);
        dropHook = reinterpret_cast<DropHookFn>(reinterpret_cast<void*>(drop));
        hookOf = reinterpret_cast<HookOfFn>(reinterpret_cast<void*>(of));

        kelo = StartKelo(dir);
        ASSERT_TRUE(kelo.ok());
        keloWnd = WaitKeloWindow(kelo.pid(), kWait);
        ASSERT_NE(keloWnd, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return hookOf(WH_MOUSE) && hookOf(WH_GETMESSAGE); }, kWait));

        ASSERT_TRUE(a.Start() && b.Start());
        WindowParams focused;
        focused.style = WS_OVERLAPPEDWINDOW;
        focused.rect = {40, 60, 340, 360};
        fa = a.Create(focused);
        WindowParams scrolled;
        scrolled.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL;
        scrolled.rect = {420, 60, 720, 360};
        scrolled.flags = probe::PF_SCROLLS;
        scrolled.vscroll = {SB_VERT, 0, 100, 10, 50};
        wb = b.Create(scrolled);
        ASSERT_TRUE(fa && wb);
        // Shown without activation: a window that activates itself would take the capture.
        a.Show(fa, SW_SHOWNOACTIVATE);
        b.Show(wb, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(a.Foreground(fa) && a.Focus(fa) && a.SetCapture(fa));
        ASSERT_TRUE(HoldsFocusAndCapture(fa));
    }
    void TearDown() override {
        if (fa) a.ReleaseCapture(fa);
        StopKelo(kelo);
        if (dll) FreeLibrary(dll);
        ReleaseInput();
    }

    // One turn towards the user over B's window, and what became of it.
    struct Outcome {
        size_t scrolls; // WM_VSCROLL messages B's window received (SB_ENDSCROLL included)
        size_t wheelsB; // unconverted WM_MOUSEWHEEL to B's window
        size_t wheelsA; // WM_MOUSEWHEEL left with the focused window
    };
    Outcome Turn() {
        const int64_t ma = a.Mark(), mb = b.Mark();
        const POINT pt = CenterOf(wb);
        EXPECT_TRUE(harness::Wheel(pt.x, pt.y, -WHEEL_DELTA));
        // Wherever it went, it arrives: scrolled, re-posted unconverted, or left with A.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return Count(b.Messages(mb, wb), WM_VSCROLL) >= 4 ||
                       Count(b.Messages(mb, wb), WM_MOUSEWHEEL) > 0 ||
                       Count(a.Messages(ma, fa), WM_MOUSEWHEEL) > 0;
            },
            kWait));
        b.Flush(wb);
        a.Flush(fa);
        return {Count(b.Messages(mb, wb), WM_VSCROLL), Count(b.Messages(mb, wb), WM_MOUSEWHEEL),
                Count(a.Messages(ma, fa), WM_MOUSEWHEEL)};
    }
    bool Works(const Outcome& o) { return o.scrolls == 4 && o.wheelsB == 0 && o.wheelsA == 0; }
    // The main program has handled the reports of the turns so far, so none of them can show
    // it a hook lost after this.
    void SettleKelo() {
        DWORD_PTR r = 0;
        SendMessageTimeoutW(keloWnd, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r);
        PumpFor(50);
        SendMessageTimeoutW(keloWnd, WM_NULL, 0, 0, SMTO_NORMAL, kWait, &r);
    }
    // The keys A's window received after `since` up to `until`, as "+10 +4B -4B -10" (down
    // and up).
    std::string KeyTrace(int64_t since, int64_t until = INT64_MAX) {
        std::string s;
        char buf[16];
        for (const Msg& m : a.Messages(since, fa))
            if ((m.msg == WM_KEYDOWN || m.msg == WM_KEYUP) && m.seq <= until) {
                snprintf(buf, sizeof buf, "%s%s%X", s.empty() ? "" : " ",
                         m.msg == WM_KEYDOWN ? "+" : "-", static_cast<unsigned>(m.wParam));
                s += buf;
            }
        return s;
    }
    bool KeyArrived(UINT msg, WPARAM vk, int64_t since) {
        return a.WaitMessage(fa, msg, kWait, nullptr, since,
                             [vk](const Msg& m) { return m.wParam == vk; });
    }
    // X button messages that reached a window of either probe since the marks.
    size_t XButtonUps(int64_t sinceA, int64_t sinceB) {
        size_t n = 0;
        for (UINT msg : {WM_XBUTTONUP, WM_NCXBUTTONUP})
            n += Count(a.Messages(sinceA), msg) + Count(b.Messages(sinceB), msg);
        return n;
    }

    TestDir dir;
    HMODULE dll = nullptr;
    DropHookFn dropHook = nullptr;
    HookOfFn hookOf = nullptr;
    Process kelo;
    HWND keloWnd = nullptr;
    Probe a, b;
    HWND fa = nullptr, wb = nullptr;
};

TEST_F(HookWatchdog, LostMouseHookIsBackForTheNextTurn) {
    EXPECT_TRUE(Works(Turn())) << "three lines, then the end of the series";
    HHOOK before = hookOf(WH_MOUSE);
    HHOOK other = hookOf(WH_GETMESSAGE);
    ASSERT_EQ(dropHook(WH_MOUSE), 1);
    Sleep(kPastRepostMs);
    const Outcome lost = Turn();
    EXPECT_EQ(lost.wheelsA, 1u) << "without the mouse hook the turn stays with the focused window";
    // The message hook saw a turn the mouse hook never saw and told the main program.
    ASSERT_TRUE(WaitUntil([&] { return hookOf(WH_MOUSE) && hookOf(WH_MOUSE) != before; }, kWait));
    EXPECT_TRUE(Works(Turn()));
    EXPECT_EQ(hookOf(WH_GETMESSAGE), other) << "a live hook is left alone";
}

TEST_F(HookWatchdog, LostMessageHookIsBackForTheNextTurn) {
    EXPECT_TRUE(Works(Turn()));
    HHOOK before = hookOf(WH_GETMESSAGE);
    HHOOK other = hookOf(WH_MOUSE);
    SettleKelo();
    ASSERT_EQ(dropHook(WH_GETMESSAGE), 1);
    // The watchdog may already have put the hook back before B takes the re-posted turn: then
    // it is converted after all. Either way it arrives exactly once.
    const Outcome lost = Turn();
    const bool converted = lost.scrolls == 4 && lost.wheelsB == 0;
    const bool unconverted = lost.scrolls == 0 && lost.wheelsB == 1;
    EXPECT_TRUE(converted || unconverted)
        << "scrolls " << lost.scrolls << ", unconverted turns " << lost.wheelsB;
    EXPECT_EQ(lost.wheelsA, 0u) << "left with the focused window";
    // The wheel report passed the main program's own thread without its message hook.
    ASSERT_TRUE(
        WaitUntil([&] { return hookOf(WH_GETMESSAGE) && hookOf(WH_GETMESSAGE) != before; }, kWait));
    EXPECT_TRUE(Works(Turn()));
    EXPECT_EQ(hookOf(WH_MOUSE), other) << "a live hook is left alone";
}

class RemapWatchdog : public HookWatchdog {
  protected:
    const char* Settings() const override { return kRemapSettings; }
    void SetUp() override {
        HookWatchdog::SetUp();
        ASSERT_TRUE(WaitUntil([&] { return hookOf(WH_MOUSE_LL) != nullptr; }, kWait));
        caption = {(Rect(wb).left + Rect(wb).right) / 2, Rect(wb).top +
                                                             GetSystemMetrics(SM_CYFRAME) +
                                                             GetSystemMetrics(SM_CYCAPTION) / 2};
        ASSERT_TRUE(MouseMove(caption.x, caption.y));
        Drain();
    }
    // Both probes' threads have handled their X events: Wine releases the keys that X does not
    // hold (injected ones) when a thread handles a pointer entering late, so a conversion's
    // keys go down only after that, and are checked only after the same once more.
    void Drain() {
        a.Flush(fa);
        b.Flush(wb);
    }
    // X2 goes down and its conversion holds Shift and K.
    void HoldX2(int64_t since) {
        ASSERT_TRUE(MouseButton(kX2, true));
        ASSERT_TRUE(KeyArrived(WM_KEYDOWN, 'K', since));
        Drain();
        ASSERT_TRUE(WaitUntil([] { return GetAsyncKeyState(VK_SHIFT) < 0; }, kWait))
            << KeyTrace(since);
    }
    // Neither key went up before `release`, and both did after it (a held key may repeat).
    void ExpectHeldUntil(int64_t since, int64_t release) {
        const std::string before = KeyTrace(since, release);
        EXPECT_EQ(before.find('-'), std::string::npos) << "a key went up with X2 held: " << before;
        const std::string after = KeyTrace(release);
        EXPECT_NE(after.find("-4B -10"), std::string::npos) << "not released with X2: " << after;
    }
    static RECT Rect(HWND h) {
        RECT r = {};
        GetWindowRect(h, &r);
        return r;
    }
    static bool IsAbove(HWND upper, HWND lower) {
        for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w == lower) return true;
        return false;
    }
    POINT caption = {};
};

// X2 held as Shift+K (both keys down while X2 is), and another program moves the cursor more
// than a second after the low-level hook's last event: its SetCursorPos passes the mouse hook but
// never the low-level hook, and is no sign of a lost hook. The remapper goes on: Shift stays down
// until X2 goes up, and the release is converted, never handed to the program under the cursor.
TEST_F(RemapWatchdog, AnotherProgramsMoveLeavesTheHeldConversion) {
    const HHOOK before = hookOf(WH_MOUSE_LL);
    const int64_t ma = a.Mark(), mb = b.Mark();
    HoldX2(ma);
    PumpFor(1100); // the user holds X2 for over a second
    ASSERT_TRUE(SetCursorPos(caption.x + 6, caption.y));
    // The move's report and then a turn's reach the main program in the order the focused
    // window's thread read them: once the turn has raised B's window, the move was handled.
    ASSERT_TRUE(Wheel(caption.x + 6, caption.y, WHEEL_DELTA));
    ASSERT_TRUE(WaitUntil([&] { return IsAbove(wb, fa); }, kWait)) << "the turn was not handled";
    EXPECT_EQ(hookOf(WH_MOUSE_LL), before) << "the remapper was restarted";
    const int64_t release = a.Mark();
    ASSERT_TRUE(MouseButton(kX2, false));
    EXPECT_TRUE(KeyArrived(WM_KEYUP, VK_SHIFT, release)) << KeyTrace(ma);
    Drain();
    ExpectHeldUntil(ma, release);
    EXPECT_EQ(XButtonUps(ma, mb), 0u) << "the release reached a program unconverted";
}

// The system removes the low-level hook while X2 is held as Shift+K. Each turn the mouse hook
// reports passed the low-level hook first, so the turns it did not count show the loss; it is
// installed again in its worker, which keeps what it holds: the release is converted.
TEST_F(RemapWatchdog, ALostLowLevelHookComesBackHoldingWhatItHeld) {
    const HHOOK before = hookOf(WH_MOUSE_LL);
    const int64_t ma = a.Mark(), mb = b.Mark();
    HoldX2(ma);
    ASSERT_EQ(dropHook(WH_MOUSE_LL), 1);
    const POINT over = CenterOf(fa);
    for (int i = 0; i < 20 && hookOf(WH_MOUSE_LL) == before; ++i) {
        const int64_t turn = a.Mark();
        ASSERT_TRUE(Wheel(over.x, over.y, -WHEEL_DELTA));
        ASSERT_TRUE(a.WaitMessage(fa, WM_MOUSEWHEEL, kWait, nullptr, turn));
        PumpFor(100);
    }
    ASSERT_TRUE(
        WaitUntil([&] { return hookOf(WH_MOUSE_LL) && hookOf(WH_MOUSE_LL) != before; }, kWait))
        << "the lost hook was not installed again";
    const int64_t release = a.Mark();
    ASSERT_TRUE(MouseMove(caption.x, caption.y));
    ASSERT_TRUE(MouseButton(kX2, false));
    EXPECT_TRUE(KeyArrived(WM_KEYUP, VK_SHIFT, release)) << KeyTrace(ma);
    Drain();
    ExpectHeldUntil(ma, release);
    EXPECT_EQ(XButtonUps(ma, mb), 0u) << "the release reached a program unconverted";
}

class TurnToPointWatchdog : public HookWatchdog {
  protected:
    const char* Settings() const override { return kTurnToPointSettings; }
    void SetUp() override {
        HookWatchdog::SetUp();
        ASSERT_TRUE(WaitUntil([&] { return hookOf(WH_MOUSE_LL) != nullptr; }, kWait));
    }
};

// The remapper posts each turn to the window under the point itself: the message hook there
// sees turns the mouse hook never saw, and knows them as the hooks' own, however late the
// window takes them. The mouse hook is never installed again for them.
TEST_F(TurnToPointWatchdog, TheRemappersOwnTurnsAreNoMissedTurns) {
    const HHOOK before = hookOf(WH_MOUSE);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Works(Turn()));
        PumpFor(100); // twenty turns over more than two seconds
    }
    EXPECT_EQ(hookOf(WH_MOUSE), before) << "the mouse hook was installed again";
}

class RollWatchdog : public HookWatchdog {
  protected:
    const char* Settings() const override { return kRollSettings; }
};

// A message hook installed again leaves what the hooks did to windows: a rolled window stays
// rolled.
TEST_F(RollWatchdog, ALostMessageHookComesBackWithoutUnrolling) {
    RECT r = {};
    GetWindowRect(wb, &r);
    const POINT cap = {r.left + 40,
                       r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    ASSERT_TRUE(a.ReleaseCapture(fa));
    ASSERT_TRUE(Click(cap.x, cap.y, kRight));
    auto height = [&] {
        RECT now = {};
        GetWindowRect(wb, &now);
        return now.bottom - now.top;
    };
    ASSERT_TRUE(WaitUntil([&] { return GetPropW(wb, L"kl WndHight") && height() < 300; }, kWait));
    const int rolled = height();
    HHOOK before = hookOf(WH_GETMESSAGE);
    ASSERT_EQ(dropHook(WH_GETMESSAGE), 1);
    // A message through the main program's queue that its own message hook did not see (a
    // hotkey id it has none for, posted as the system posts hotkeys).
    PostMessageW(keloWnd, WM_HOTKEY, 99, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return hookOf(WH_GETMESSAGE) && hookOf(WH_GETMESSAGE) != before; }, kWait));
    b.Flush(wb);
    EXPECT_NE(GetPropW(wb, L"kl WndHight"), nullptr) << "unrolled";
    EXPECT_EQ(height(), rolled);
}

} // namespace
