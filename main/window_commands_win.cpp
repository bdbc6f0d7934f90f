/*
 * Starts programs, places windows and changes Z-order. A Z-order request is one enumeration:
 * ZSearchProc turns each real window into a ZCandidate, the scan in zorder.cpp judges it, and a
 * ZSearch on the caller's stack carries the state between callbacks. RaiseInBand and
 * SendToBandBottom build on that search, so a window keeps to its own band, topmost or normal.
 */
#include "main/window_commands_win.h"

#include "common/wndutil.h"
#include "main/program_start.h"

namespace {

constexpr UINT kBandFlags =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
constexpr UINT kAnswerMs = 100;

bool OwnThread(HWND wnd) {
    return GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId();
}

bool IsTopmost(HWND wnd) {
    return wnd && (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

struct ZSearch {
    HWND parent; // non-null: a child search
    DWORD style;
    bool nonEmpty;
    ZOrderScan scan;
};

BOOL CALLBACK ZSearchProc(HWND candidate, LPARAM lParam) {
    ZSearch& s = *reinterpret_cast<ZSearch*>(lParam);
    ZCandidate c = {};
    c.wnd = reinterpret_cast<uintptr_t>(candidate);
    // EnumChildWindows also visits grandchildren, so a child search must pass over windows whose
    // direct parent is another.
    c.sameParent = !s.parent || GetParent(candidate) == s.parent;
    c.topmost = IsTopmost(candidate);
    c.matches = !s.style ||
                (static_cast<DWORD>(GetWindowLongPtrW(candidate, GWL_STYLE)) & s.style) == s.style;
    // The rectangle is asked only once the style fits; a window destroyed meanwhile fails
    // GetWindowRect and does not qualify.
    if (c.matches && s.nonEmpty) {
        RECT r;
        c.matches = GetWindowRect(candidate, &r) && !IsRectEmpty(&r);
    }
    return ZOrderScanStep(&s.scan, c) ? TRUE : FALSE;
}

bool IsExistingFile(void*, const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool WndAnswers(HWND wnd) {
    return OwnThread(wnd) || IsWndResponding(wnd, kAnswerMs);
}

BOOL SetWndPosNoWait(HWND wnd, HWND insertAfter, UINT flags) {
    // Posting the request keeps a hung foreign thread from blocking this one, but the move may
    // still be pending on return.
    if (!OwnThread(wnd)) flags |= SWP_ASYNCWINDOWPOS;
    return SetWindowPos(wnd, insertAfter, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE);
}

HWND ZOrderSearch(HWND wnd, int mode, DWORD requiredStyle, bool nonEmpty) {
    bool child = wnd && (GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD);
    if (mode == ZOwner) return child ? nullptr : GetParent(wnd);
    if (mode == ZBelowChild && !child) return nullptr;
    ZSearch s = {};
    s.style = requiredStyle;
    s.nonEmpty = nonEmpty;
    s.scan = ZOrderScanStart(reinterpret_cast<uintptr_t>(wnd), mode, IsTopmost(wnd));
    if (child) {
        s.parent = GetParent(wnd);
        EnumChildWindows(s.parent, ZSearchProc, reinterpret_cast<LPARAM>(&s));
    } else {
        EnumWindows(ZSearchProc, reinterpret_cast<LPARAM>(&s));
    }
    return reinterpret_cast<HWND>(ZOrderScanResult(s.scan));
}

// SetWindowPos names the window to insert behind, so raising takes two moves: wnd goes directly
// below top, then top below wnd. With A, B, C from the top, raising C gives A, C, B and then C, A,
// B.
HWND RaiseInBand(HWND wnd) {
    HWND top = ZOrderSearch(wnd, ZTop, WS_VISIBLE, true);
    if (top && top != wnd && WndAnswers(wnd)) {
        // The first move waits for wnd's thread, which has just answered, so that the second
        // (posted to top's thread) cannot overtake it.
        SetWindowPos(wnd, top, 0, 0, 0, 0, kBandFlags);
        SetWndPosNoWait(top, wnd, kBandFlags);
    }
    return top;
}

BOOL SendToBandBottom(HWND wnd) {
    // HWND_BOTTOM would take away the topmost status, so a topmost window goes behind the last
    // qualifying one of its band. FALSE when it is that one already or none is found.
    if (IsTopmost(wnd)) {
        HWND last = ZOrderSearch(wnd, ZBottom, WS_VISIBLE, true);
        if (!last || last == wnd) return FALSE;
        return SetWndPosNoWait(wnd, last, kBandFlags);
    }
    return SetWndPosNoWait(wnd, HWND_BOTTOM, kBandFlags);
}

DWORD RunProgram(const wchar_t* commandLine, const wchar_t* argument) {
    wchar_t programDir[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, programDir, MAX_PATH);
    // A result of MAX_PATH means the path was cut, so no folder can be taken from it.
    if (n == 0 || n >= MAX_PATH) return 0;
    while (n > 0 && programDir[n - 1] != L'\\' && programDir[n - 1] != L'/' &&
           programDir[n - 1] != L':')
        --n;
    programDir[n] = 0;
    StartCommand start;
    if (!BuildStartCommand(commandLine, argument, programDir, IsExistingFile, nullptr, &start))
        return 0;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(start.application[0] ? start.application : nullptr, start.commandLine,
                        nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        start.directory[0] ? start.directory : nullptr, &si, &pi))
        return 0;
    // Closing the handles does not end the process.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
}

void PlaceWindow(HWND wnd, int position) {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(wnd, &wp)) return;
    RECT area;
    POINT cursor = {};
    GetCursorPos(&cursor);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &mi)) {
        area = mi.rcWork;
    } else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    // r refers into wp, so writing its edges changes what SetWindowPlacement gets; the size is
    // taken first and carried over.
    RECT& r = wp.rcNormalPosition;
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    PlacePoint p = PlaceInArea(position, area.right - area.left, area.bottom - area.top, w, h);
    r.left = area.left + p.x;
    r.top = area.top + p.y;
    r.right = r.left + w;
    r.bottom = r.top + h;
    SetWindowPlacement(wnd, &wp);
}
