// Benchmark under Wine (scripts/bench-snap runs it): what the start of a snapped move and one
// snapped step cost the moving window's thread. A second copy of this program ("windows")
// holds N top-level windows, stacked (all at one place, so all but the top one are covered) or
// cascaded (each one 40 px right of and 30 px below the one above it). This process loads the
// hook DLL, installs its call-window hook with the default window settings and, round after
// round, sends its own window WM_ENTERSIZEMOVE (the hook collects the snap targets and
// subclasses the window), one WM_MOVING (a snapped step) and WM_EXITSIZEMOVE.
//
//   snap_cost DLL WINDOWS stacked|cascaded RULES ROUNDS
//
// RULES > 0 publishes a window rule image of that many records, none of them matching, and
// alternates it round by round with one of 3 records (the template's count): the paired time
// ratio of the two is printed. Every round also times a move start with snapping off (the
// hooks run, nothing is collected), alternately with the snapped one, for a paired ratio.
// Each measured call is bracketed by atom look-ups (find_atom requests named
// "KeloSnapCost<what>Start" / "…End", "…Step" / "…StepEnd"; what: On, Off, Few, Many), so that a
// server trace shows the requests of the thread in between.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/rules.h"
#include "tests/bench/bench_win.h"

namespace {

constexpr uint32_t kWndFlag = 0x050A040D; // the window word of a new settings file

void Mark(const wchar_t* name) {
    GlobalFindAtomW(name);
}

RECT WindowRect(int i, bool stacked) {
    if (stacked) return {200, 150, 800, 550};
    const int x = 20 + (i % 16) * 40 + (i / 16 % 8) * 10;
    const int y = 20 + (i % 16) * 30 + (i / 16 % 8) * 8;
    return {x, y, x + 600, y + 400};
}

int RunWindows(int n, bool stacked, DWORD parent) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeloSnapCostWindow";
    RegisterClassW(&wc);
    // Created from the bottom up, so that window 0 ends on top.
    for (int i = n - 1; i >= 0; --i) {
        const RECT r = WindowRect(i, stacked);
        HWND h = CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"target",
                                 WS_POPUP | WS_BORDER, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
        if (!h) return 1;
        ShowWindow(h, SW_SHOWNOACTIVATE);
    }
    wchar_t name[64];
    swprintf(name, 64, L"KeloSnapCostReady%lu", parent);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (!ready) return 1;
    SetEvent(ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

// A window rule image of `count` records that match no window of the benchmark, published as
// the main program does (name by desktop, key and counter). Their classes differ from the targets'
// only in case and in the last character, so that each record is compared to its end.
constexpr uint32_t kRuleKey = 0xBE7C4;

HANDLE PublishRules(int count, unsigned counter) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string cls = std::string("KELOSNAPCOSTWINDO") + static_cast<char>('A' + i % 20);
        text += "0x0041|0x00008000|0||-1||" + std::to_string(cls.size()) + "|" + cls + "\r\n";
    }
    std::vector<RuleRecord> recs(static_cast<size_t>(count));
    const int n = ParseRuleText(text.data(), recs.data(), count);
    const uint32_t size = RuleImageSize(recs.data(), n, nullptr);
    wchar_t name[96];
    const uint32_t desktop = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetDesktopWindow()));
    if (!size || !FormatRuleImageName(name, 96, KELO_RULE_STEM_WINDOW, desktop, kRuleKey, counter))
        return nullptr;
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    void* view = map ? MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
    if (!view || !FillRuleImage(recs.data(), n, view, size)) return nullptr;
    UnmapViewOfFile(view);
    return map;
}

using SetFlagFn = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t);

int RunStart(const wchar_t* dllPath, int windows, bool stacked, int rules, int rounds) {
    wchar_t name[64];
    swprintf(name, 64, L"KeloSnapCostReady%lu", GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, name);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t cmd[MAX_PATH + 64];
    swprintf(cmd, MAX_PATH + 64, L"\"%ls\" windows %d %ls %lu", self, windows,
             stacked ? L"stacked" : L"cascaded", GetCurrentProcessId());
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!ready ||
        !CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) ||
        WaitForSingleObject(ready, 300000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "snap_cost: the %d windows did not come up within 300 s\n", windows);
        return 1;
    }
    HANDLE few = nullptr, many = nullptr;
    if (rules > 0 && (!(few = PublishRules(3, 1)) || !(many = PublishRules(rules, 2)))) {
        std::fprintf(stderr, "snap_cost: cannot publish the rule images\n");
        return 1;
    }

    HWND owner = nullptr;
    CreateThread(nullptr, 0, OwnerThread, &owner, 0, nullptr);
    while (!owner)
        Sleep(1);
    HMODULE dll = LoadLibraryW(dllPath);
    auto setFlag = reinterpret_cast<SetFlagFn>(
        reinterpret_cast<void*>(dll ? GetProcAddress(dll, "SetHookFlag") : nullptr));
    auto callWnd = reinterpret_cast<int (*)(HWND, UINT, DWORD)>(
        reinterpret_cast<void*>(dll ? GetProcAddress(dll, "SetHookCallWnd") : nullptr));
    auto setKeys = reinterpret_cast<void (*)(uint32_t, uint32_t)>(
        reinterpret_cast<void*>(dll ? GetProcAddress(dll, "SetRuleImageKeys") : nullptr));
    if (!setFlag || !setKeys || !callWnd || callWnd(owner, 0x8016, 0) != 1) {
        std::fprintf(stderr, "snap_cost: cannot install the hook of %ls\n", dllPath);
        return 2;
    }

    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeloSnapCostMoving";
    RegisterClassW(&wc);
    setKeys(0, kRuleKey);
    HWND moving = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"moving",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900, 500, 300, 200, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (!moving) return 1;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);

    const uint32_t rulesOn = MapWndRulesOn | MapWndImage;
    // Settings of a round: snapping on (with the few or the many rules), or off.
    auto settings = [&](bool snap, bool manyRules) {
        uint32_t map = 0;
        if (rules > 0) map = rulesOn | ((manyRules ? 2u : 1u) << 8);
        setFlag(0, 0, snap ? kWndFlag : (kWndFlag & ~static_cast<uint32_t>(Snap)), map);
    };
    // One move start, a step and the end; returns the time of the start in microseconds. The
    // marks name what is measured: On (snapping, 3 rules or none), Many (the many rules), Off.
    auto start = [&](const wchar_t* what) {
        wchar_t begin[64], end[64];
        swprintf(begin, 64, L"KeloSnapCost%lsStart", what);
        swprintf(end, 64, L"KeloSnapCost%lsEnd", what);
        Mark(begin);
        const LONGLONG t0 = Now();
        SendMessageW(moving, WM_ENTERSIZEMOVE, 0, 0);
        const LONGLONG t1 = Now();
        Mark(end);
        RECT r = {905, 503, 1205, 703};
        swprintf(begin, 64, L"KeloSnapCost%lsStep", what);
        swprintf(end, 64, L"KeloSnapCost%lsStepEnd", what);
        Mark(begin);
        SendMessageW(moving, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&r));
        Mark(end);
        SendMessageW(moving, WM_EXITSIZEMOVE, 0, 0);
        return Micro(t1 - t0);
    };

    std::vector<double> snapped, plain, ratio, fewRules, manyRules, rulesRatio;
    for (int i = 0; i < rounds + 2; ++i) {
        const bool first = i % 2 == 0; // which of a pair goes first alternates
        double on = 0, off = 0;
        for (int k = 0; k < 2; ++k) {
            const bool snap = (k == 0) == first;
            settings(snap, false);
            (snap ? on : off) = start(snap ? L"On" : L"Off");
        }
        double lo = 0, hi = 0;
        if (rules > 0) {
            for (int k = 0; k < 2; ++k) {
                const bool manyFirst = (k == 0) == first;
                settings(true, manyFirst);
                (manyFirst ? hi : lo) = start(manyFirst ? L"Many" : L"Few");
            }
        }
        if (i < 2) continue; // the first rounds warm caches up
        snapped.push_back(on);
        plain.push_back(off);
        ratio.push_back(on / (off > 0 ? off : 1));
        if (rules > 0) {
            fewRules.push_back(lo);
            manyRules.push_back(hi);
            rulesRatio.push_back(hi / (lo > 0 ? lo : 1));
        }
    }
    std::printf("snap-thread %04lx windows %d %s rounds %d\n", GetCurrentThreadId(), windows,
                stacked ? "stacked" : "cascaded", rounds);
    std::printf("move start: snapped median %.1f us, snapping off %.1f us, paired ratio %.2f\n",
                Median(snapped), Median(plain), Median(ratio));
    if (rules > 0)
        std::printf("rules: %d records median %.1f us, 3 records %.1f us, paired ratio %.3f\n",
                    rules, Median(manyRules), Median(fewRules), Median(rulesRatio));
    DestroyWindow(moving);
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    if (few) CloseHandle(few);
    if (many) CloseHandle(many);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "windows") == 0)
        return RunWindows(atoi(argv[2]), std::strcmp(argv[3], "stacked") == 0,
                          static_cast<DWORD>(strtoul(argv[4], nullptr, 10)));
    if (argc < 6) {
        std::fprintf(stderr, "usage: snap_cost DLL WINDOWS stacked|cascaded RULES ROUNDS\n");
        return 2;
    }
    wchar_t path[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, path, MAX_PATH);
    return RunStart(path, atoi(argv[2]), std::strcmp(argv[3], "stacked") == 0, atoi(argv[4]),
                    atoi(argv[5]));
}
