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
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.Copy(L"Kelo64.exe"));
        ASSERT_TRUE(dir.Copy(L"KHookW64_t.dll", L"KHookW64.dll"));
        ASSERT_TRUE(dir.Copy(L"setdlg_stub.exe", L"KSetDlg64.exe"));
        ASSERT_TRUE(dir.Write(L"Kelo64.ini", kSettings));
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

} // namespace
