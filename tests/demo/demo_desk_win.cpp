// kelo_demo.exe: what scripts/run needs inside the try-it desktop, where the host cannot see
// the windows: wait for a window, place it, wait for the tray icon to be drawn. Each command
// waits on what it observes, up to a limit, and says what it saw when the limit runs out.
//   kelo_demo wait CLASS [TITLE]            a visible top-level window (title: a prefix)
//   kelo_demo place CLASS TITLE X Y W H     moves and sizes it (W and H 0: keeps its size)
//   kelo_demo tray                          an icon drawn at the right end of the taskbar
// Exit code 0 on success, 1 when the limit ran out, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD kLimitMs = 30000;

struct Query {
    const wchar_t* cls;
    const wchar_t* title; // null: any
    HWND found;
};

BOOL CALLBACK Match(HWND h, LPARAM p) {
    Query* q = reinterpret_cast<Query*>(p);
    wchar_t cls[128] = L"", title[256] = L"";
    GetClassNameW(h, cls, 128);
    GetWindowTextW(h, title, 256);
    if (!IsWindowVisible(h) || lstrcmpiW(cls, q->cls)) return TRUE;
    if (q->title && wcsncmp(title, q->title, wcslen(q->title))) return TRUE;
    q->found = h;
    return FALSE;
}

HWND WaitWindow(const wchar_t* cls, const wchar_t* title) {
    Query q{cls, title, nullptr};
    const DWORD start = GetTickCount();
    while (true) {
        EnumWindows(Match, reinterpret_cast<LPARAM>(&q));
        if (q.found || GetTickCount() - start > kLimitMs) return q.found;
        Sleep(50);
    }
}

// Pixels of the taskbar's last 24 x 16 that differ from its colour beside them: an icon.
int IconPixels(HWND bar) {
    RECT r;
    GetWindowRect(bar, &r);
    HDC screen = GetDC(nullptr);
    const int y0 = r.top + (r.bottom - r.top - 16) / 2;
    const COLORREF background = GetPixel(screen, r.right - 40, r.top + 2);
    int differing = 0;
    for (int y = y0; y < y0 + 16; ++y)
        for (int x = r.right - 24; x < r.right; ++x)
            differing += GetPixel(screen, x, y) != background;
    ReleaseDC(nullptr, screen);
    return differing;
}

int Tray() {
    HWND bar = WaitWindow(L"Shell_TrayWnd", nullptr);
    if (!bar) {
        std::fputs("kelo_demo: no taskbar (Shell_TrayWnd) in this desktop\n", stderr);
        return 1;
    }
    const DWORD start = GetTickCount();
    int seen = 0;
    while ((seen = IconPixels(bar)) < 20) {
        if (GetTickCount() - start > kLimitMs) {
            std::fprintf(stderr, "kelo_demo: no tray icon drawn (%d pixels differ)\n", seen);
            return 1;
        }
        Sleep(100);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && !lstrcmpW(argv[1], L"tray")) return Tray();
    if ((argc == 3 || argc == 4) && !lstrcmpW(argv[1], L"wait")) {
        if (WaitWindow(argv[2], argc == 4 ? argv[3] : nullptr)) return 0;
        std::fprintf(stderr, "kelo_demo: no window of class %ls appeared\n", argv[2]);
        return 1;
    }
    if (argc == 8 && !lstrcmpW(argv[1], L"place")) {
        HWND h = WaitWindow(argv[2], argv[3]);
        if (!h) {
            std::fprintf(stderr, "kelo_demo: no window of class %ls to place\n", argv[2]);
            return 1;
        }
        const int x = _wtoi(argv[4]), y = _wtoi(argv[5]), w = _wtoi(argv[6]), hgt = _wtoi(argv[7]);
        const bool keepSize = w == 0 && hgt == 0;
        SetWindowPos(h, nullptr, x, y, w, hgt,
                     SWP_NOZORDER | SWP_NOACTIVATE | (keepSize ? SWP_NOSIZE : 0));
        RECT r;
        GetWindowRect(h, &r);
        if (r.left == x && r.top == y &&
            (keepSize || (r.right - r.left == w && r.bottom - r.top == hgt)))
            return 0;
        std::fprintf(stderr, "kelo_demo: window stays at %ld,%ld %ldx%ld\n", r.left, r.top,
                     r.right - r.left, r.bottom - r.top);
        return 1;
    }
    std::fputs("usage: kelo_demo wait CLASS [TITLE] | place CLASS TITLE X Y W H | tray\n", stderr);
    return 2;
}
