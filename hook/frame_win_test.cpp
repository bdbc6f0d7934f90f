// The hook DLL's exports, called as the main program calls them: loaded by name, bound with
// GetProcAddress, owners being real windows of this and other processes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

using Dll = harness::HookExports;

// The DLL is loaded once for the suite and its state outlives a test, so a hook left installed
// would make the next test's installers answer -1. Each test therefore gets two fresh owner
// windows, and TearDown takes out all five kinds of hook.
class HookFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(dll.Load(BinPath(L"KHookW64.dll"))) << "the DLL or an export is missing";
    }
    void SetUp() override {
        owner = new MessageRecorder();
        other = new MessageRecorder();
    }
    void TearDown() override {
        // Hooks go before the windows that own them. Removal is expected to answer 1 even with
        // nothing installed, so there is no need to track what a test left.
        dll.UnHookGetMsg();
        dll.UnHookCallWnd();
        dll.UnHookMouse();
        dll.UnHookDebug();
        dll.UnHookLLMouse();
        delete owner;
        delete other;
    }
    static Dll dll;
    MessageRecorder* owner = nullptr;
    MessageRecorder* other = nullptr;
};
Dll HookFrame::dll;

TEST_F(HookFrame, InstallersAnswerOneOwnerForTheDesktop) {
    struct Kind {
        const char* name;
        int (*set)(HWND, UINT, DWORD);
        int (*unhook)();
    };
    // The three installers share one signature, so a single sequence checks them all. The pointers
    // are read here, after SetUpTestSuite has bound the exports.
    const Kind kinds[] = {{"GetMsg", dll.SetHookGetMsg, dll.UnHookGetMsg},
                          {"CallWnd", dll.SetHookCallWnd, dll.UnHookCallWnd},
                          {"Mouse", dll.SetHookMouse, dll.UnHookMouse}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.set(nullptr, 0x8017, 0), 0) << "a null owner installs nothing";
        EXPECT_EQ(k.set(owner->hwnd(), 0x8017, 0), 1);
        // Unlike SetHookDebug and SetHookLLMouse below, a repeated call by the holder itself is
        // refused too.
        EXPECT_EQ(k.set(owner->hwnd(), 0x8017, 0), -1);
        EXPECT_EQ(k.set(other->hwnd(), 0x8017, 0), -1) << "held, whoever asks";
        EXPECT_EQ(k.unhook(), 1);
        EXPECT_EQ(k.unhook(), 1) << "not installed counts as removed";
        // Shows that the removal really freed the place: the window refused above now gets in.
        EXPECT_EQ(k.set(other->hwnd(), 0x8017, 0), 1);
        EXPECT_EQ(k.unhook(), 1);
    }
}

TEST_F(HookFrame, OwnerThatIsGoneCountsAsNotInstalled) {
    // A main program that crashed leaves its owner in the shared block; every kind of hook
    // counts it as not installed.
    const uint8_t block[88] = {};
    struct Kind {
        const char* name;
        // A std::function rather than a plain pointer, because the signatures differ and the
        // low-level entry captures the block.
        std::function<int(HWND)> set;
    };
    const Kind kinds[] = {
        {"Mouse", [](HWND o) { return dll.SetHookMouse(o, 0x8017, 0); }},
        {"Debug", [](HWND o) { return dll.SetHookDebug(o, 0x8, 0); }},
        {"LLMouse", [&](HWND o) { return dll.SetHookLLMouse(o, 0x8018, block, 0); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        MessageRecorder* crashed = new MessageRecorder();
        ASSERT_EQ(k.set(crashed->hwnd()), 1);
        // The refusal while the first owner lives shows that the later 1 comes from its end, not
        // from an installer that lets anyone in.
        EXPECT_EQ(k.set(owner->hwnd()), -1);
        delete crashed;
        EXPECT_EQ(k.set(owner->hwnd()), 1);
    }
}

TEST_F(HookFrame, SettingsWordsAndHotkeyBlock) {
    // Each call stores new words and answers with the MainFlag it replaced, so a value is seen one
    // call later: 0x05030004 comes back from the first zeroing call, 0 from the second.
    dll.SetHookFlag(0x05030004, 1, 2, 3);
    EXPECT_EQ(dll.SetHookFlag(0, 0, 0, 0), 0x05030004u) << "returns the previous MainFlag";
    EXPECT_EQ(dll.SetHookFlag(0, 0, 0, 0), 0u);

    const uint32_t block[5] = {0x10001, 2, 3, 4, 5};
    dll.SetHookHotkey(block);
    EXPECT_EQ(dll.SetHookHotkey(nullptr), 0x10001u) << "a null block only asks";
    // Asked twice, since the first question must not have changed the stored block.
    EXPECT_EQ(dll.SetHookHotkey(nullptr), 0x10001u);
    const uint32_t cleared[5] = {};
    // Five zeros are a block like any other, unlike null: the call still answers the old first
    // word and leaves 0 for the next question.
    EXPECT_EQ(dll.SetHookHotkey(cleared), 0x10001u);
    EXPECT_EQ(dll.SetHookHotkey(nullptr), 0u);
}

TEST_F(HookFrame, DebugHookContract) {
    // Wine installs WH_DEBUG but never calls it, so only the installer's answers are checked.
    DWORD thread = GetCurrentThreadId();
    EXPECT_EQ(dll.SetHookDebug(nullptr, 0x8, 0), 0);
    ASSERT_EQ(dll.SetHookDebug(owner->hwnd(), 0x8, thread), 1);
    EXPECT_EQ(dll.SetHookDebug(other->hwnd(), 0x8, 0), -1);
    EXPECT_EQ(dll.SetHookDebug(owner->hwnd(), 0x10, 0), 2) << "same owner, thread 0: mask only";
    EXPECT_EQ(dll.SetHookDebug(owner->hwnd(), 0x10, thread), 2) << "same thread: mask only";

    // The move needs a thread other than this one. A different nonzero thread id makes the
    // installer answer 1 again, where the calls above got 2.
    Probe probe;
    ASSERT_TRUE(probe.Start());
    DWORD probeThread = probe.ThreadId(0);
    ASSERT_NE(probeThread, 0u);
    EXPECT_EQ(dll.SetHookDebug(owner->hwnd(), 0x10, probeThread), 1) << "moves to that thread";
    EXPECT_EQ(dll.UnHookDebug(), 1);
    EXPECT_EQ(dll.UnHookDebug(), 1);
}

TEST_F(HookFrame, LowLevelWorkerStartsAndStops) {
    uint8_t block[88] = {};
    ASSERT_EQ(dll.SetHookLLMouse(owner->hwnd(), 0x8018, block, 0), 1);
    EXPECT_EQ(dll.SetHookLLMouse(other->hwnd(), 0x8018, block, 0), -1);
    EXPECT_EQ(dll.SetHookLLMouse(owner->hwnd(), 0x8018, block, 0), 1) << "same owner restarts";

    // Input still reaches windows while the worker holds its pass-through hook.
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND wnd = probe.CreateTop({200, 200, 500, 400});
    ASSERT_NE(wnd, nullptr);
    // Taken before the click, so that the wait can tell its button-up from earlier messages.
    int64_t mark = probe.Mark();
    ASSERT_TRUE(Click(350, 300));
    EXPECT_TRUE(probe.WaitMessage(wnd, WM_LBUTTONUP, 3000, nullptr, mark));

    EXPECT_EQ(dll.UnHookLLMouse(), 1);
    EXPECT_EQ(dll.UnHookLLMouse(), 1);
}

TEST_F(HookFrame, ModuleNameOfAnotherProcessWindow) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND wnd = probe.CreateTop({100, 100, 300, 200});
    ASSERT_NE(wnd, nullptr);

    wchar_t path[MAX_PATH] = {};
    int n = dll.GetWndModuleNameW(wnd, path, MAX_PATH);
    // The answer is the path's length in characters without the terminator.
    EXPECT_EQ(n, static_cast<int>(probe.path().size()));
    EXPECT_EQ(lstrcmpiW(path, probe.path().c_str()), 0);

    char pathA[MAX_PATH] = {};
    // The lengths agree as long as each character of the path takes one byte in the ANSI code
    // page.
    EXPECT_EQ(dll.GetWndModuleNameA(wnd, pathA, MAX_PATH), n);

    EXPECT_EQ(dll.GetWndModuleNameW(wnd, nullptr, 0), 0) << "no buffer: no result";
    EXPECT_EQ(dll.GetWndModuleNameW(wnd, path, MAX_PATH), n) << "the atom was released";

    // A window of this process is answered without a hook.
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    EXPECT_EQ(dll.GetWndModuleNameW(owner->hwnd(), path, MAX_PATH), lstrlenW(own));
    EXPECT_EQ(lstrcmpiW(path, own), 0);

    // A handle that names no window gives 0, as the missing buffer does.
    EXPECT_EQ(dll.GetWndModuleNameW(reinterpret_cast<HWND>(0x12345678), path, MAX_PATH), 0);
}

TEST_F(HookFrame, ModuleNameOfAHungThreadFailsWithinItsBound) {
    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND wnd = probe.CreateTop({100, 100, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 1);
    ASSERT_NE(wnd, nullptr);
    // The hang of 2000 ms far outlasts the wait, so the thread cannot answer in time and the call
    // has to give up by itself.
    ASSERT_TRUE(probe.Hang(wnd, 2000));
    wchar_t path[MAX_PATH];
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    EXPECT_EQ(dll.GetWndModuleNameW(wnd, path, MAX_PATH), 0);
    QueryPerformanceCounter(&t1);
    // Ticks divided by ticks per second, times 1000: at 10,000,000 ticks per second, 2,000,000
    // ticks are 200 ms.
    const double ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) /
                      static_cast<double>(freq.QuadPart);
    // The bound is 200 ms; the slack covers setting and removing the one-shot hook.
    EXPECT_GE(ms, 150.0) << "it waits for an answer";
    // Well under the hang, so a call that returned only once the thread woke would fail here.
    EXPECT_LT(ms, 400.0);
}

TEST_F(HookFrame, DllCountFollowsTheProcessesThatMapIt) {
    LONG attach = 0, detach = 0;
    // The count is attaches less detaches, so 5 and 4 give 1. Other processes may hold the DLL
    // too, which is why the wait below looks for a rise over this value and not for a fixed
    // number.
    int before = dll.GetDllCount(&attach, &detach);
    EXPECT_EQ(before, attach - detach);
    EXPECT_GE(before, 1) << "this process holds it";

    Probe probe;
    ASSERT_TRUE(probe.Start());
    HWND wnd = probe.CreateTop({200, 200, 500, 400});
    ASSERT_NE(wnd, nullptr);
    ASSERT_EQ(dll.SetHookMouse(owner->hwnd(), 0x8017, 0), 1);
    // The system maps the DLL into the probe when its thread receives mouse input.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The x steps through 300 to 319, one pixel every 50 ms (tick 1000 gives 300, tick
            // 1050 gives 301), so repeated tries are real motion and stay over the window.
            MouseMove(300 + (GetTickCount() / 50) % 20, 300);
            return dll.GetDllCount(nullptr, nullptr) > before;
        },
        5000));
    ASSERT_EQ(dll.UnHookMouse(), 1);

    // With the hooks gone the probe keeps working.
    int64_t mark = probe.Mark();
    ASSERT_TRUE(Click(350, 300));
    EXPECT_TRUE(probe.WaitMessage(wnd, WM_LBUTTONUP, 3000, nullptr, mark));
    DWORD_PTR result = 0;
    // WM_NULL asks for nothing, so a nonzero result only shows that the window's thread still
    // answers messages.
    EXPECT_NE(SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 0);
}

} // namespace
