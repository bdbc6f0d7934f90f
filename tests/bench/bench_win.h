#pragma once
// What the benchmarks share: the performance counter, its ticks in micro- and milliseconds,
// the median or another percentile of a set of times, and the stand-in for the main program's
// window that receives the hooks' reports.
#include <windows.h>

#include <algorithm>
#include <vector>

inline LONGLONG Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

inline double Micro(LONGLONG ticks) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1e6 * static_cast<double>(ticks) / static_cast<double>(f.QuadPart);
}

inline double Milli(LONGLONG ticks) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1e3 * static_cast<double>(ticks) / static_cast<double>(f.QuadPart);
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A thread's message-only window, its handle stored through param, for the hooks to report to;
// the thread runs until it gets WM_QUIT.
inline DWORD WINAPI OwnerThread(LPVOID param) {
    HWND* out = static_cast<HWND*>(param);
    *out = CreateWindowExW(0, L"STATIC", L"owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
