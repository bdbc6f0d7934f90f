// Benchmark under Wine (scripts/bench-start runs it): how long Kelo64.exe takes from its start
// to its hooks being installed, against how long a trivial program takes from its start to
// its first window. Each measurement runs in a fresh observer process ("watch"), which starts
// the program and takes messages of its own window until the hook DLL turns up in it (the
// system maps a global hook's DLL into a thread the hook is called in), or until the trivial
// program says that its window exists. The rounds alternate which of the two goes first, and the
// ratio of each pair is taken.
//
//   start_cost FOLDER ROUNDS        FOLDER holds Kelo64.exe, its DLLs and its settings file
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "tests/bench/bench_win.h"

namespace {

bool Start(const wchar_t* exe, wchar_t* cmd, const wchar_t* folder, PROCESS_INFORMATION* pi) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    return CreateProcessW(exe, cmd, nullptr, nullptr, FALSE, 0, nullptr, folder, &si, pi) != 0;
}

HWND OwnWindow() {
    return CreateWindowExW(0, L"STATIC", L"observer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
}

struct Found {
    DWORD pid;
    HWND wnd;
};

BOOL CALLBACK FindMain(HWND h, LPARAM lParam) {
    Found* f = reinterpret_cast<Found*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    wchar_t cls[16];
    if (pid == f->pid && !GetWindow(h, GW_OWNER) && GetClassNameW(h, cls, 16) &&
        std::wcscmp(cls, L"#32770") == 0) {
        f->wnd = h;
        return FALSE;
    }
    return TRUE;
}

// Kelo64.exe ends by its exit command; only when it does not is it terminated.
void StopKelo(const PROCESS_INFORMATION& pi) {
    for (int i = 0; i < 500; ++i) {
        Found f = {pi.dwProcessId, nullptr};
        EnumWindows(FindMain, reinterpret_cast<LPARAM>(&f));
        if (f.wnd) {
            PostMessageW(f.wnd, WM_COMMAND, MAKEWPARAM(1045, BN_CLICKED), 0);
            break;
        }
        Sleep(10);
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "start_cost: Kelo64.exe did not end by its exit command\n");
        TerminateProcess(pi.hProcess, 1);
    }
}

int WatchKelo(const wchar_t* folder) {
    HWND own = OwnWindow();
    wchar_t exe[MAX_PATH];
    swprintf(exe, MAX_PATH, L"%ls\\Kelo64.exe", folder);
    wchar_t cmd[MAX_PATH + 4];
    swprintf(cmd, MAX_PATH + 4, L"\"%ls\"", exe);
    PROCESS_INFORMATION pi = {};
    const LONGLONG t0 = Now();
    if (!own || !Start(exe, cmd, folder, &pi)) return 1;
    LONGLONG t1 = 0;
    while (Milli(Now() - t0) < 30000) {
        // Wine tells a thread which hooks exist when it takes a message from the server: one
        // is posted for that.
        PostMessageW(own, WM_NULL, 0, 0);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        SendMessageW(own, WM_NULL, 0, 0);
        if (GetModuleHandleW(L"KHookW64.dll")) {
            t1 = Now();
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
    }
    if (!t1) {
        std::fprintf(stderr, "start_cost: no hook of Kelo64.exe reached this process in 30 s\n");
        TerminateProcess(pi.hProcess, 1);
        return 1;
    }
    std::printf("%.3f\n", Milli(t1 - t0));
    std::fflush(stdout);
    StopKelo(pi);
    return 0;
}

int RunTrivial(const wchar_t* event) {
    HWND own = OwnWindow();
    ShowWindow(own, SW_SHOWNOACTIVATE);
    HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, event);
    if (!own || !e) return 1;
    SetEvent(e);
    return 0;
}

int WatchTrivial() {
    wchar_t event[64];
    swprintf(event, 64, L"KeloStartCostTrivial%lu", GetCurrentProcessId());
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, event);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t cmd[MAX_PATH + 96];
    swprintf(cmd, MAX_PATH + 96, L"\"%ls\" trivial %ls", self, event);
    PROCESS_INFORMATION pi = {};
    const LONGLONG t0 = Now();
    if (!e || !Start(self, cmd, nullptr, &pi) || WaitForSingleObject(e, 30000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "start_cost: the trivial program did not come up in 30 s\n");
        return 1;
    }
    std::printf("%.3f\n", Milli(Now() - t0));
    WaitForSingleObject(pi.hProcess, 10000);
    return 0;
}

// One measurement in a fresh observer: its printed milliseconds, or a negative value.
double Measure(const wchar_t* self, const wchar_t* what, const wchar_t* folder) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    wchar_t cmd[2 * MAX_PATH + 32];
    swprintf(cmd, 2 * MAX_PATH + 32, L"\"%ls\" watch %ls \"%ls\"", self, what, folder);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    const BOOL ok =
        CreateProcessW(self, cmd, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    if (!ok) return -1;
    char buf[64] = {};
    DWORD got = 0, total = 0;
    while (total + 1 < sizeof buf &&
           ReadFile(readEnd, buf + total, sizeof buf - 1 - total, &got, nullptr) && got)
        total += got;
    CloseHandle(readEnd);
    WaitForSingleObject(pi.hProcess, 60000);
    return total ? atof(buf) : -1;
}

int RunPairs(const wchar_t* folder, int rounds) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::vector<double> kelo, trivial, ratio;
    for (int i = 0; i < rounds + 1; ++i) {
        double k = 0, t = 0;
        for (int j = 0; j < 2; ++j) {
            const bool keloNow = (j == 0) == (i % 2 == 0);
            const double ms = Measure(self, keloNow ? L"kelo" : L"trivial", folder);
            if (ms < 0) {
                std::fprintf(stderr, "start_cost: a %ls start failed\n",
                             keloNow ? L"Kelo64.exe" : L"trivial");
                return 1;
            }
            (keloNow ? k : t) = ms;
        }
        if (i == 0) continue; // the first pair warms the server and the file cache up
        kelo.push_back(k);
        trivial.push_back(t);
        ratio.push_back(k / t);
    }
    std::printf("start to hooks installed: Kelo64.exe median %.1f ms, trivial program to its "
                "window %.1f ms, paired ratio %.2f (%d pairs)\n",
                Median(kelo), Median(trivial), Median(ratio), rounds);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wcscmp(argv[1], L"trivial") == 0) return RunTrivial(argv[2]);
    if (argc >= 3 && std::wcscmp(argv[1], L"watch") == 0)
        return std::wcscmp(argv[2], L"kelo") == 0 && argc >= 4 ? WatchKelo(argv[3])
                                                               : WatchTrivial();
    if (argc < 3) {
        std::fprintf(stderr, "usage: start_cost FOLDER ROUNDS\n");
        return 2;
    }
    return RunPairs(argv[1], _wtoi(argv[2]));
}
