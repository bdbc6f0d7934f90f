/*
 * Formats one hook report in a stack buffer and puts it in the about window, replacing the text
 * shown before. The time line is written at the buffer's start and must come first, because each
 * window line finds its place by the terminator.
 */
#include "main/diagnostics_win.h"

#include <cwchar>

#include "common/wndutil.h"
#include "main/resource.h"

namespace {

// The window under the point belongs to another program: its hit test is bounded.
constexpr UINT kHitTestMs = 100;

// Window handles carry 32 significant bits even in a 64-bit process, so the cut loses nothing.
unsigned Low32(HWND wnd) {
    return static_cast<unsigned>(reinterpret_cast<UINT_PTR>(wnd));
}

// "<label>=0x… S:0x… Ex:0x… <hit test>\r\n" for one window, at the end of `out`.
void AppendWindowLine(wchar_t* out, size_t cap, const wchar_t* label, HWND wnd, LPARAM point) {
    const size_t used = wcslen(out);
    // Runs the default procedure here, not the window's own, so this number can differ from
    // PtWdHit.
    const LRESULT hit = wnd ? DefWindowProcW(wnd, WM_NCHITTEST, 0, point) : 0;
    swprintf(out + used, cap - used, L"%ls=0x%08X S:0x%08X Ex:0x%08X %d\r\n", label, Low32(wnd),
             wnd ? static_cast<unsigned>(GetWindowLongPtrW(wnd, GWL_STYLE)) : 0u,
             wnd ? static_cast<unsigned>(GetWindowLongPtrW(wnd, GWL_EXSTYLE)) : 0u,
             static_cast<int>(hit));
}

} // namespace

void ReportLine(HWND mainWnd, LPARAM lParam, WPARAM wParam) {
    // The casts keep the sign left of or above the primary monitor: a low word of 0xFFF6 gives
    // x=-10, not 65526.
    const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const LPARAM point = MAKELPARAM(pt.x, pt.y);
    HWND fore = GetForegroundWindow();
    HWND under = RealWndFromPoint(pt);
    HWND top = GetTopLevelWnd(under);
    DWORD_PTR hit = 0;
    // With no window under the point, hit stays 0, the value of HTNOWHERE.
    if (under)
        SendMessageTimeoutW(under, WM_NCHITTEST, 0, point, SMTO_ABORTIFHUNG, kHitTestMs, &hit);
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[512];
    swprintf(text, 512, L"%02u:%02u:%02u wp=0x%08X x=%d y=%d PtWdHit=%d\r\n", now.wHour,
             now.wMinute, now.wSecond, static_cast<unsigned>(wParam), static_cast<int>(pt.x),
             static_cast<int>(pt.y), static_cast<int>(static_cast<LRESULT>(hit)));
    AppendWindowLine(text, 512, L"Fore", fore, point);
    AppendWindowLine(text, 512, L"PtWd", under, point);
    AppendWindowLine(text, 512, L"PtPa", top, point);
    SetDlgItemTextW(mainWnd, IDC_ABOUT_TEXT, text);
}
