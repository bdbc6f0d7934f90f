// Benchmark under Wine: what one wheel turn costs the thread with the focus. This process holds
// the focused window (with the capture, so that Wine routes the wheel to it as Windows does)
// and a report window standing in for the main program; a second copy of it ("target") holds
// the window under the cursor. Each turn is injected, and the focused thread times the
// PeekMessage calls that take it out of its queue (the mouse hook runs inside them); the
// target stamps its arrival.
//
//   turn_cost kelo DLL TURNS      the product's hook DLL with the default wheel settings
//   turn_cost minimal DLL TURNS   a minimal redirecting mouse hook (minhook.dll)
//   turn_cost direct - TURNS      no hook; the wheel goes straight to the window under it
//   turn_cost program FOLDER TURNS
//                                 Kelo64.exe started from FOLDER (with its DLLs and settings)
//                                 and its hooks, as a user runs it; ended by its exit command
//
// The turns are bracketed by atom look-ups (find_atom requests named "KeloTurnCostTurns" and
// "KeloTurnCostTurnsEnd"), so that a server trace shows what the whole desktop asked meanwhile.
// It prints the focused thread's id (for counting its server requests in a wineserver trace),
// the median and 99th percentile of the time per turn in the focused thread, and the median
// latency from injection to arrival.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "tests/bench/bench_win.h"

namespace {

constexpr wchar_t kShared[] = L"KeloTurnCostShared";
constexpr wchar_t kArrived[] = L"KeloTurnCostArrived";
constexpr wchar_t kReady[] = L"KeloTurnCostReady";
constexpr RECT kFocusRect = {40, 60, 340, 360};
constexpr RECT kTargetRect = {420, 60, 720, 360};

struct Shared {
    LONGLONG arrivedQpc;
    HWND target;
    volatile LONG arrivals;
};

Shared* MapShared() {
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(Shared), kShared);
    return map ? static_cast<Shared*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
}

Shared* g_shared;
HANDLE g_arrived;

LRESULT CALLBACK TargetProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MOUSEWHEEL) {
        g_shared->arrivedQpc = Now();
        InterlockedIncrement(&g_shared->arrivals);
        SetEvent(g_arrived);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND MakeWindow(const wchar_t* cls, WNDPROC proc, const RECT& r) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, cls, cls, WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    UpdateWindow(h);
    return h;
}

int RunTarget() {
    g_shared = MapShared();
    g_arrived = CreateEventW(nullptr, FALSE, FALSE, kArrived);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kReady);
    if (!g_shared || !g_arrived || !ready) return 1;
    g_shared->target = MakeWindow(L"KeloTurnTarget", TargetProc, kTargetRect);
    SetEvent(ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

bool InstallKelo(const wchar_t* dllPath, HWND owner) {
    HMODULE dll = LoadLibraryW(dllPath);
    if (!dll) return false;
    using SetFlag = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t);
    using SetHook = int (*)(HWND, UINT, DWORD);
    auto setFlag =
        reinterpret_cast<SetFlag>(reinterpret_cast<void*>(GetProcAddress(dll, "SetHookFlag")));
    auto getMsg =
        reinterpret_cast<SetHook>(reinterpret_cast<void*>(GetProcAddress(dll, "SetHookGetMsg")));
    auto mouse =
        reinterpret_cast<SetHook>(reinterpret_cast<void*>(GetProcAddress(dll, "SetHookMouse")));
    auto callWnd =
        reinterpret_cast<SetHook>(reinterpret_cast<void*>(GetProcAddress(dll, "SetHookCallWnd")));
    if (!setFlag || !getMsg || !mouse || !callWnd) return false;
    // The wheel word of a new settings file: redirection, conversion bits, MDI activation.
    setFlag(0, 0x053F0BE9, 0, 0);
    return getMsg(owner, 0x8015, 0) == 1 && callWnd(owner, 0x8016, 0) == 1 &&
           mouse(owner, 0x8017, 0) == 1;
}

// Starts Kelo64.exe and waits until its hooks reach this thread: the system maps the hook DLL
// into a thread that a global hook is called in.
bool StartProgram(const wchar_t* folder, HWND probe, PROCESS_INFORMATION* pi) {
    wchar_t exe[MAX_PATH], cmd[MAX_PATH + 4];
    swprintf(exe, MAX_PATH, L"%ls\\Kelo64.exe", folder);
    swprintf(cmd, MAX_PATH + 4, L"\"%ls\"", exe);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (!CreateProcessW(exe, cmd, nullptr, nullptr, FALSE, 0, nullptr, folder, &si, pi))
        return false;
    for (int i = 0; i < 3000; ++i) {
        // Wine tells a thread which hooks exist when it takes a message from the server: one
        // is posted for that.
        PostMessageW(probe, WM_NULL, 0, 0);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        SendMessageW(probe, WM_NULL, 0, 0);
        if (GetModuleHandleW(L"KHookW64.dll")) return true;
        Sleep(10);
    }
    std::fprintf(stderr, "turn_cost: the hooks of Kelo64.exe did not reach this process in 30 s\n");
    return false;
}

BOOL CALLBACK PostExit(HWND h, LPARAM pid) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    wchar_t cls[16];
    if (owner == static_cast<DWORD>(pid) && !GetWindow(h, GW_OWNER) && GetClassNameW(h, cls, 16) &&
        std::wcscmp(cls, L"#32770") == 0)
        PostMessageW(h, WM_COMMAND, MAKEWPARAM(1045, BN_CLICKED), 0);
    return TRUE;
}

void StopProgram(const PROCESS_INFORMATION& pi) {
    EnumWindows(PostExit, static_cast<LPARAM>(pi.dwProcessId));
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "turn_cost: Kelo64.exe did not end by its exit command\n");
        TerminateProcess(pi.hProcess, 1);
    }
}

bool InstallMinimal(const wchar_t* dllPath) {
    HMODULE dll = LoadLibraryW(dllPath);
    FARPROC proc = dll ? GetProcAddress(dll, "MinMouseProc") : nullptr;
    HOOKPROC hp;
    std::memcpy(&hp, &proc, sizeof hp);
    return proc && SetWindowsHookExW(WH_MOUSE, hp, dll, 0) != nullptr;
}

void Inject(int x, int y, int delta) {
    SetCursorPos(x, y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(delta);
    SendInput(1, &in, sizeof in);
}

int RunFocus(const char* mode, const wchar_t* dllPath, int turns) {
    g_shared = MapShared();
    g_arrived = CreateEventW(nullptr, FALSE, FALSE, kArrived);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kReady);
    if (!g_shared || !g_arrived || !ready) return 1;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t cmd[MAX_PATH + 16];
    swprintf(cmd, MAX_PATH + 16, L"\"%ls\" target", self);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) ||
        WaitForSingleObject(ready, 10000) != WAIT_OBJECT_0)
        return 1;

    HWND owner = nullptr;
    CreateThread(nullptr, 0, OwnerThread, &owner, 0, nullptr);
    while (!owner)
        Sleep(1);
    const bool direct = std::strcmp(mode, "direct") == 0;
    const bool program = std::strcmp(mode, "program") == 0;
    if (std::strcmp(mode, "kelo") == 0 && !InstallKelo(dllPath, owner)) return 2;
    if (std::strcmp(mode, "minimal") == 0 && !InstallMinimal(dllPath)) return 2;

    HWND focus = MakeWindow(L"KeloTurnFocus", DefWindowProcW, kFocusRect);
    PROCESS_INFORMATION kelo = {};
    if (program && !StartProgram(dllPath, focus, &kelo)) return 2;
    SetForegroundWindow(focus);
    SetFocus(focus);
    // Windows gives the wheel to the focused thread; Wine to the window under the cursor unless
    // the focused thread holds the capture. Direct delivery goes to the target as it is.
    if (!direct) SetCapture(focus);
    const int x = (kTargetRect.left + kTargetRect.right) / 2;
    const int y = (kTargetRect.top + kTargetRect.bottom) / 2;
    std::vector<double> inFocus, latency;
    MSG msg;
    for (int i = 0; i < turns + 5; ++i) {
        if (i == 5) GlobalFindAtomW(L"KeloTurnCostTurns");
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        const LONG before = g_shared->arrivals;
        const LONGLONG sent = Now();
        Inject(x, y, i % 2 ? WHEEL_DELTA : -WHEEL_DELTA);
        LONGLONG spent = 0;
        // Until the turn has arrived at the target: each round of PeekMessage after input
        // came is timed, also when the mouse hook swallows the turn and nothing comes out.
        for (int spin = 0; g_shared->arrivals == before && spin < 2000; ++spin) {
            if (MsgWaitForMultipleObjects(1, &g_arrived, FALSE, 5, QS_ALLINPUT) !=
                WAIT_OBJECT_0 + 1)
                continue;
            const LONGLONG t0 = Now();
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            spent += Now() - t0;
        }
        if (g_shared->arrivals == before) return 3;
        // The first turns warm caches and the server's state up.
        if (i >= 5) {
            inFocus.push_back(Micro(spent));
            latency.push_back(Micro(g_shared->arrivedQpc - sent));
        }
    }
    GlobalFindAtomW(L"KeloTurnCostTurnsEnd");
    if (program) StopProgram(kelo);
    std::printf("mode %s focus-thread %04lx turns %d\n", mode, GetCurrentThreadId(), turns);
    if (direct)
        std::printf("focus thread per turn: none (the turn goes straight to the target)\n");
    else
        std::printf("focus thread per turn: median %.1f us, p99 %.1f us\n",
                    Percentile(inFocus, 0.5), Percentile(inFocus, 0.99));
    std::printf("latency injection to arrival: median %.1f us\n", Percentile(latency, 0.5));
    TerminateProcess(pi.hProcess, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "target") == 0) return RunTarget();
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: turn_cost kelo|minimal|direct DLL TURNS | program FOLDER TURNS\n");
        return 2;
    }
    wchar_t path[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, path, MAX_PATH);
    return RunFocus(argv[1], path, atoi(argv[3]));
}
