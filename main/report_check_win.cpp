/*
 * Gathers the facts for a received report and lets ReportAgrees judge them. Reports that need
 * nothing pass at once; for the others the input times are checked before the windows, and a
 * window is looked up only when the needs ask for it.
 */
#include "main/report_check_win.h"

#include <windowsx.h>

namespace {

// A null or empty name matches nothing, and so does a window whose class cannot be read.
bool IsClass(HWND wnd, const wchar_t* name) {
    wchar_t cls[64];
    return name && name[0] && GetClassNameW(wnd, cls, 64) && !lstrcmpiW(cls, name);
}

// The file view of the desktop: the view window whose top-level window is the desktop's.
bool IsDesktopView(HWND wnd, const wchar_t* desktopClass) {
    if (!IsWindow(wnd) || !IsClass(wnd, L"SHELLDLL_DefView")) return false;
    HWND top = GetAncestor(wnd, GA_ROOT);
    return IsClass(top, L"Progman") || IsClass(top, L"WorkerW") || IsClass(top, desktopClass);
}

} // namespace

bool ReportActs(const HookDll& dll, ReportSource source, WPARAM wParam, LPARAM lParam,
                const wchar_t* desktopClass, bool ownHook) {
    const uint32_t needs = ReportNeeds(source, LOWORD(wParam));
    if (needs == NeedNothing) return true;
    ReportFacts f = {};
    f.postedAt = static_cast<uint32_t>(GetMessageTime());
    if (needs & (NeedWheel | NeedButton)) {
        LASTINPUTINFO last = {sizeof last, 0};
        f.lastInput = GetLastInputInfo(&last) ? last.dwTime : 0;
        if (ownHook && dll.GetHookInput)
            f.llRuns = dll.GetHookInput(&f.llWheelAt, &f.llButtonAt) > 0;
        // Decided on the program's own facts alone when they already refuse.
        if (!ReportAgrees(needs & (NeedWheel | NeedButton | NeverAct), f)) return false;
    }
    const HWND named = reinterpret_cast<HWND>(lParam);
    if (needs & NeedForeground) {
        const HWND fore = GetForegroundWindow();
        f.namedForeground = fore && IsWindow(named) && GetAncestor(named, GA_ROOT) == fore;
    }
    if (needs & NeedUnderCursor) {
        const DWORD pos = GetMessagePos();
        const HWND under = WindowFromPoint({GET_X_LPARAM(pos), GET_Y_LPARAM(pos)});
        // The hit window may be a child of the named one, so both cases count.
        f.namedUnderCursor = under && IsWindow(named) && (under == named || IsChild(named, under));
    }
    if (needs & NeedDesktopView) f.namedDesktopView = IsDesktopView(named, desktopClass);
    return ReportAgrees(needs, f);
}
