// The hook DLL taken out of a process in the middle of a move, as when the main program removes
// its hooks or quits while the user drags a window. The program runs in a child process (this
// test program again, running the scenario below): it loads the DLL itself, so that freeing it
// there really unmaps it (Wine never unloads a hook DLL that it loaded into a process on its
// own), installs the call-window hook for its window thread and drags its window with injected
// input. Mid-drag it removes the hook and frees the DLL: once with another procedure put in
// front of the snapping subclass, once from a modal loop inside a forwarded WM_MOVING, once
// with translucency alone (no subclass), and once with the block claiming an owner of a hook
// that is not set (any process of the user can write it). The child must stay alive, the move must
// go on as it began (snapping to its end), its window must end opaque and the DLL must leave the
// process once nothing of it is in use. (Wine swallows a fault inside a window procedure that the
// system called, so a call into unmapped code shows there as a lost step or a lost snap
// rather than always as a dead process.)
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/config.h"
#include "hook/hook_shared_win.h"
#include "tests/harness/harness.h"
#include "tests/harness/hook_exports.h"

using namespace harness;

namespace {

constexpr UINT kCallWndMsg = 0x8016;
constexpr wchar_t kVariantVar[] = L"KELO_SNAP_UNLOAD";
constexpr int kUnloadStep = 3;
constexpr int kSteps = 10;

enum Variant { kFront, kNested, kAlphaOnly, kForged };

// The child's window thread and what it saw.
Variant g_variant;
HANDLE g_entered, g_exited, g_unloadNow, g_unloaded, g_created;
volatile LONG g_steps;
volatile LONG g_stepsAfterUnload;
volatile LONG g_isUnloaded;
// Faults seen first-hand: Wine swallows one inside a window procedure the system called.
volatile LONG g_faults;

LONG CALLBACK CountFault(EXCEPTION_POINTERS* e) {
    if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
        InterlockedIncrement(&g_faults);
    return EXCEPTION_CONTINUE_SEARCH;
}
WNDPROC g_frontPrev;
HWND g_wnd;

LRESULT CALLBACK FrontProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return CallWindowProcW(g_frontPrev, h, m, w, l);
}

// A modal loop of the window's own, as a message box inside WM_MOVING would run.
void PumpUntil(HANDLE event, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        const LONG left = static_cast<LONG>(end - GetTickCount());
        if (left <= 0) return;
        if (MsgWaitForMultipleObjects(1, &event, FALSE, static_cast<DWORD>(left), QS_ALLINPUT) ==
            WAIT_OBJECT_0)
            return;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}

LRESULT CALLBACK BaseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_ENTERSIZEMOVE:
        SetEvent(g_entered);
        break;
    case WM_MOVING: {
        const LONG n = InterlockedIncrement(&g_steps);
        if (g_isUnloaded) InterlockedIncrement(&g_stepsAfterUnload);
        if (n == kUnloadStep) {
            if (g_variant == kFront)
                g_frontPrev = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrontProc)));
            SetEvent(g_unloadNow);
            if (g_variant == kNested) PumpUntil(g_unloaded, 5000);
        }
        break;
    }
    case WM_EXITSIZEMOVE:
        SetEvent(g_exited);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    default:
        break;
    }
    return DefWindowProcW(h, m, w, l);
}

DWORD WINAPI WindowThread(void*) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BaseProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KeloSnapUnload";
    RegisterClassW(&wc);
    g_wnd = CreateWindowExW(0, wc.lpszClassName, L"unload", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300,
                            300, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    SetEvent(g_created);
    MSG msg;
    while (g_wnd && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

bool Opaque(HWND h) {
    if (!(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED)) return true;
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    return GetLayeredWindowAttributes(h, &key, &alpha, &flags) &&
           (!(flags & LWA_ALPHA) || alpha == 255);
}

bool Translucent(HWND h, BYTE want) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    return (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED) &&
           GetLayeredWindowAttributes(h, &key, &alpha, &flags) && alpha == want;
}

// Writes an owner of the message hook into the DLL's published block, as another process of the
// user could, while no such hook is set.
bool ForgeMessageHookOwner(HMODULE dll, HWND owner) {
    const auto* area = static_cast<const HookArea*>(SectionOf(dll, ".shared"));
    WChar name[kHookBlockNameSize];
    if (!area || !HookBlockName(static_cast<uint64_t>(area->publication), name)) return false;
    HANDLE m = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (!m) return false;
    auto* b = static_cast<HookBlock*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, sizeof(HookBlock)));
    if (b) {
        b->getMsg.owner = owner;
        b->getMsg.ownerPid = GetCurrentProcessId();
        UnmapViewOfFile(b);
    }
    CloseHandle(m);
    return b != nullptr;
}

// Clears the settings of every other copy of the DLL loaded in this process.
void SilenceForeignCopies(const std::wstring& own) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snap == INVALID_HANDLE_VALUE) return;
    MODULEENTRY32W me = {};
    me.dwSize = sizeof me;
    for (BOOL ok = Module32FirstW(snap, &me); ok; ok = Module32NextW(snap, &me)) {
        if (lstrcmpiW(me.szModule, L"KHookW64.dll") || !lstrcmpiW(me.szExePath, own.c_str()))
            continue;
        using SetFlag = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t);
        FARPROC p = GetProcAddress(me.hModule, "SetHookFlag");
        SetFlag set = nullptr;
        std::memcpy(&set, &p, sizeof p);
        if (set) set(0, 0, 0, 0);
    }
    CloseHandle(snap);
}

// Whether a main program runs on the desktop; its hooks would reach the scenario's window.
bool MainProgramRuns() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W pe = {};
    pe.dwSize = sizeof pe;
    bool runs = false;
    for (BOOL ok = Process32FirstW(snap, &pe); ok && !runs; ok = Process32NextW(snap, &pe))
        runs = !lstrcmpiW(pe.szExeFile, L"Kelo64.exe");
    CloseHandle(snap);
    return runs;
}

bool WaitSteps(LONG n, DWORD ms) {
    return WaitUntil([n] { return g_steps >= n; }, ms);
}

// The child's side: the whole scenario, with its outcome as the test result.
TEST(SnapUnloadScenario, DISABLED_Run) {
    wchar_t name[16] = {};
    ASSERT_TRUE(GetEnvironmentVariableW(kVariantVar, name, 16)) << "run by SnapUnload only";
    g_variant = !lstrcmpW(name, L"front")    ? kFront
                : !lstrcmpW(name, L"nested") ? kNested
                : !lstrcmpW(name, L"forged") ? kForged
                                             : kAlphaOnly;
    for (HANDLE* e : {&g_entered, &g_exited, &g_unloadNow, &g_unloaded, &g_created})
        *e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    AddVectoredExceptionHandler(1, CountFault);

    HookExports dll;
    const std::wstring path = BinPath(L"KHookW64.dll");
    ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    ASSERT_TRUE(dll.Load(path));
    MessageRecorder owner(kCallWndMsg);
    DWORD tid = 0;
    HANDLE thread = CreateThread(nullptr, 0, WindowThread, nullptr, 0, &tid);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(g_created, 5000), WAIT_OBJECT_0);
    ASSERT_NE(g_wnd, nullptr);

    uint32_t flags = MoveAlpha | WithFlagField(0, MoveSizeAlpha, 5);
    if (g_variant != kAlphaOnly) flags |= Snap | WithFlagField(0, SnapPixels, 10);
    dll.SetHookFlag(0, 0, flags, 0);
    ASSERT_EQ(dll.SetHookCallWnd(owner.hwnd(), kCallWndMsg, tid), 1);

    SetForegroundWindow(g_wnd);
    ASSERT_TRUE(WaitUntil([] { return GetForegroundWindow() == g_wnd; }, 2000));
    RECT r;
    GetWindowRect(g_wnd, &r);
    const POINT from = {(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYSIZEFRAME) +
                                                    GetSystemMetrics(SM_CYCAPTION) / 2};
    ASSERT_TRUE(MouseMove(from.x, from.y));
    // Hooks of another copy of the DLL (from a test folder of an earlier test) can outlive their
    // program under Wine; they run here too, with that copy's shared settings. Those are set to
    // nothing, so that only this copy acts on the window.
    DWORD_PTR settled = 0;
    SendMessageTimeoutW(g_wnd, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &settled);
    SilenceForeignCopies(path);
    ASSERT_TRUE(MouseButton(kLeft, true));
    ASSERT_EQ(WaitForSingleObject(g_entered, 2000), WAIT_OBJECT_0) << "the move loop did not start";
    for (int i = 1; i <= kSteps; ++i) {
        const LONG before = g_steps;
        // The last step brings the left edge 5 px from the monitor's: a move that still snaps
        // ends flush with it.
        const int x = from.x - (r.left - 5) * i / kSteps;
        ASSERT_TRUE(MouseMove(x, from.y));
        // Now and then Wine's loop drops one injected motion: step again through a neighbour.
        if (!WaitSteps(before + 1, 500)) {
            MouseMove(x + 1, from.y);
            MouseMove(x, from.y);
            ASSERT_TRUE(WaitSteps(before + 1, 2000)) << "no step " << i;
        }
        if (g_steps >= kUnloadStep && !g_isUnloaded) {
            ASSERT_EQ(WaitForSingleObject(g_unloadNow, 2000), WAIT_OBJECT_0);
            EXPECT_TRUE(WaitUntil([] { return Translucent(g_wnd, 125); }, 1000))
                << "translucent while it moves";
            // The main program's part: hooks off, DLL freed.
            dll.UnHookCallWnd();
            if (g_variant == kForged) {
                ASSERT_TRUE(ForgeMessageHookOwner(dll.module, owner.hwnd()));
            }
            HMODULE module = dll.module;
            dll = HookExports();
            FreeLibrary(module);
            g_isUnloaded = 1;
            SetEvent(g_unloaded);
        }
    }
    ASSERT_TRUE(MouseButton(kLeft, false));
    ASSERT_EQ(WaitForSingleObject(g_exited, 2000), WAIT_OBJECT_0);
    EXPECT_GT(g_stepsAfterUnload, 0) << "the window went on moving after the unload";
    GetWindowRect(g_wnd, &r);
    EXPECT_EQ(r.left, g_variant == kAlphaOnly ? 5 : 0) << "the move snaps to its end";
    EXPECT_TRUE(WaitUntil([] { return Opaque(g_wnd); }, 1000)) << "opaque again";
    if (g_variant == kFront) {
        EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr)
            << "a procedure in front still calls into it: it stays";
    } else {
        EXPECT_TRUE(WaitUntil([&] { return GetModuleHandleW(path.c_str()) == nullptr; }, 3000))
            << "it leaves once nothing of it is in use";
    }
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(g_wnd, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer));
    EXPECT_EQ(g_faults, 0) << "a call into or a return to unmapped code";
    PostMessageW(g_wnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// The test's side: runs the scenario in a child and looks at how it ended.
class SnapUnload : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(SnapUnload, MidMoveLeavesTheProgramAliveAndTheWindowOpaque) {
    // A main program of an earlier test that is still on its way out keeps its hooks until then.
    ASSERT_TRUE(WaitUntil([] { return !MainProgramRuns(); }, 15000)) << "a main program runs";
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring cmd = L"\"" + std::wstring(self) +
                       L"\" --gtest_filter=SnapUnloadScenario.DISABLED_Run"
                       L" --gtest_also_run_disabled_tests";
    ASSERT_TRUE(SetEnvironmentVariableW(kVariantVar, GetParam()));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const BOOL started =
        CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(kVariantVar, nullptr);
    ASSERT_TRUE(started);
    CloseHandle(pi.hThread);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    // 0xC0000005: the program died calling into or returning to unmapped code.
    EXPECT_EQ(code, 0u) << std::hex << "exit code 0x" << code;
}

INSTANTIATE_TEST_SUITE_P(Variants, SnapUnload,
                         ::testing::Values(L"front", L"nested", L"alpha", L"forged"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& i) {
                             std::string s;
                             for (const wchar_t* p = i.param; *p; ++p)
                                 s += static_cast<char>(*p);
                             return s;
                         });

} // namespace
