// The call-window hook: runs in the receiving thread before a sent message reaches the window
// procedure, so it sees what never passes through a queue (activation, notifications, scroll
// requests from scroll bars, the move/size loop). It only observes and always passes the
// message on. It keeps per-process markers for the message hook, reports scroll tracking,
// activations and desktop double clicks to the main program, and drives snapping,
// translucency and size reports of moving windows (hook/snap/).
#include <windows.h>

#include <commctrl.h>

#include "common/config.h"
#include "common/wndutil.h"
#include "hook/hook_shared_win.h"
#include "hook/module_query_win.h"
#include "hook/msg_actions_win.h"
#include "hook/roll_win.h"
#include "hook/snap/movesize_alpha_win.h"
#include "hook/snap/snap_win.h"
#include "hook/wheel_hook_win.h"

int ExplorerBlankDblClick(HWND receiver, const NMHDR* hdr, BOOL upFolder);

namespace {

constexpr UINT kSendTimeoutMs = 20;
constexpr int kTrackbarKind = 4;
constexpr WORD kTrackStartCode = 0x0F;
constexpr UINT kOnItemFlags = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

int ScrollBarKind(HWND ctl) {
    if (IsWndClassName(ctl, L"ScrollBar") || IsWndClassName(ctl, L"NUIScrollbar")) return SB_CTL;
    if (IsWndClassName(ctl, L"msctls_trackbar32")) return kTrackbarKind;
    return -1;
}

int TrackPos(HWND bar, int kind) {
    if (kind == kTrackbarKind) {
        DWORD_PTR pos = 0;
        SendMessageTimeoutW(bar, TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &pos);
        return static_cast<int>(pos);
    }
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    if (!(kind == SB_CTL ? ReadScrollBarCtl(bar, &si) : GetScrollInfo(bar, kind, &si) != FALSE))
        return 0;
    return si.nTrackPos;
}

WPARAM ScrollReport(UINT msg, WORD code, int kind) {
    return MAKEWPARAM(msg, MAKEWORD(code, kind));
}

// Thumb tracking of a scroll bar or trackbar: a start report, one per SB_THUMBTRACK with the
// track position, and the final SB_THUMBPOSITION.
void TrackScroll(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HookLocal& L = g_local;
    const WORD code = LOWORD(wParam);
    if (L.trackedScrollWnd && !IsWindow(L.trackedScrollWnd))
        L.trackedScrollWnd = nullptr; // destroyed while its thumb was held
    // A drag that lost the capture (a menu took it, its program let it go) reported no final
    // position; a drag of another bar then is a new one.
    if (code == SB_THUMBTRACK && L.trackedScrollWnd && L.trackedScrollWnd != wnd &&
        !WndHoldsCapture(L.trackedScrollBar))
        L.trackedScrollWnd = nullptr;
    const bool follow =
        (code == SB_THUMBTRACK && (!L.trackedScrollWnd || L.trackedScrollWnd == wnd)) ||
        (code == SB_THUMBPOSITION && L.trackedScrollWnd);
    if (!follow) return;
    if (!L.trackedScrollWnd) {
        L.trackedScrollWnd = wnd;
        L.trackedScrollBar = nullptr;
        HWND ctl = reinterpret_cast<HWND>(lParam);
        HWND bar = nullptr;
        int kind = -1;
        if (ctl) {
            kind = ScrollBarKind(ctl);
            if (kind >= 0) bar = ctl;
        } else {
            bar = wnd;
            kind = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
        }
        if (bar) {
            L.trackedScrollKind = kind;
            L.trackedScrollBar = bar;
            PostCallWndReport(ScrollReport(msg, kTrackStartCode, kind),
                              reinterpret_cast<LPARAM>(bar));
        }
    }
    if (L.trackedScrollWnd == wnd && L.trackedScrollBar) {
        const int pos = TrackPos(L.trackedScrollBar, L.trackedScrollKind);
        PostCallWndReport(ScrollReport(msg, code, L.trackedScrollKind), static_cast<LPARAM>(pos));
    }
    if (code == SB_THUMBPOSITION) {
        L.trackedScrollBar = nullptr;
        L.trackedScrollWnd = nullptr;
    }
}

void OnMessage(const CWPSTRUCT& m) {
    HookLocal& L = g_local;
    const uint32_t mainFlag = Block().mainFlag;
    switch (m.message) {
    case WM_DESTROY:
        SnapWindowDestroyed(m.hwnd);
        MoveSizeDestroyed(m.hwnd);
        if (L.moveSizeWnd == m.hwnd) L.moveSizeWnd = nullptr;
        break;
    case WM_CLOSE:
        UnrollWindow(m.hwnd);
        UnrollWindowTree(m.hwnd);
        break;
    case WM_PARENTNOTIFY:
        // Only a creation names a child; the other notifications carry a point.
        if ((mainFlag & F2Rename) && L.osMajor < 6 && LOWORD(m.wParam) == WM_CREATE)
            RenameSelect(m.hwnd, reinterpret_cast<HWND>(m.lParam), 1);
        break;
    case WM_ACTIVATE:
        if (LOWORD(m.wParam) == WA_CLICKACTIVE && m.hwnd == L.mouseActivateWnd)
            L.clickActivatedWnd = m.hwnd;
        L.mouseActivateWnd = nullptr;
        break;
    case WM_CANCELMODE:
        if ((mainFlag & ScrollTip) && L.trackedScrollWnd) {
            PostCallWndReport(WM_CANCELMODE, reinterpret_cast<LPARAM>(L.trackedScrollWnd));
            L.trackedScrollWnd = nullptr;
        }
        break;
    case WM_MOUSEACTIVATE:
        if (LOWORD(m.lParam) == HTCLIENT && HIWORD(m.lParam) == WM_MBUTTONDOWN) {
            L.mouseActivateWnd = reinterpret_cast<HWND>(m.wParam);
        } else {
            L.mouseActivateWnd = nullptr;
        }
        L.clickActivatedWnd = nullptr;
        break;
    case WM_GETMINMAXINFO:
        SnapCaptureMinMax(reinterpret_cast<const MINMAXINFO*>(m.lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        MoveSizePosChanged(m.hwnd, reinterpret_cast<const WINDOWPOS*>(m.lParam));
        break;
    case WM_NOTIFY:
        if ((mainFlag & (DblClickUpFolder | ClickRunFileSet)) &&
            ExplorerBlankDblClick(m.hwnd, reinterpret_cast<const NMHDR*>(m.lParam),
                                  (mainFlag & DblClickUpFolder) != 0) == -1)
            PostDesktopRunReport(reinterpret_cast<LPARAM>(m.hwnd));
        break;
    case WM_NCACTIVATE:
        if (m.wParam && !(GetWindowLongW(m.hwnd, GWL_STYLE) & WS_CHILD))
            PostCallWndReport(MAKEWPARAM(WM_NCACTIVATE, LOWORD(m.wParam)),
                              reinterpret_cast<LPARAM>(m.hwnd));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (mainFlag & ScrollTip) TrackScroll(m.hwnd, m.message, m.wParam, m.lParam);
        break;
    case WM_ENTERSIZEMOVE:
        if (!L.moveSizeWnd) L.moveSizeWnd = m.hwnd;
        MoveSizeBegin(m.hwnd, SnapBeginMoveSize(m.hwnd));
        break;
    case WM_MOVING:
        MoveSizeMoving(m.hwnd);
        break;
    case WM_SIZING:
        MoveSizeSizing(m.hwnd, m.wParam, reinterpret_cast<const RECT*>(m.lParam));
        break;
    case WM_CAPTURECHANGED:
    case WM_EXITSIZEMOVE:
        MoveSizeEnd(m.hwnd, m.message);
        L.moveSizeWnd = nullptr;
        break;
    default:
        break;
    }
}

} // namespace

int ExplorerBlankDblClick(HWND receiver, const NMHDR* hdr, BOOL upFolder) {
    // The receiver's class first: only then is the notification read, as the shell's view
    // itself will read it.
    if (!receiver || !hdr || !IsWndClassName(receiver, L"SHELLDLL_DefView")) return 0;
    if (hdr->code != static_cast<UINT>(NM_DBLCLK) ||
        !IsWndClassName(hdr->hwndFrom, L"SysListView32"))
        return 0;
    const NMITEMACTIVATE* act = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
    HWND list = hdr->hwndFrom;
    if (act->iItem != -1) {
        LVHITTESTINFO hit = {};
        hit.pt = act->ptAction;
        DWORD_PTR item = 0;
        if (!SendMessageTimeoutW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit),
                                 SMTO_ABORTIFHUNG, kSendTimeoutMs, &item))
            return 0;
        if (static_cast<int>(item) == -1 || (hit.flags & kOnItemFlags)) return 0;
    }
    HWND top = GetTopLevelWnd(receiver);
    if (IsWndClassName(top, L"Progman")) return -1;
    if (act->uKeyFlags >= 2) return 0;
    if (!upFolder) return 3;
    return UpOneFolder(list, top, (act->uKeyFlags & LVKF_ALT) != 0);
}

LRESULT CALLBACK CallWndHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && lParam) {
        HookBeat(Block().callWnd, g_local.callWndBeat);
        const CWPSTRUCT& m = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The module-name question is answered here and goes no further.
        if (m.message && m.message == g_local.getModuleMsg) {
            AnswerModuleQuery(m.wParam, m.lParam);
            return 0;
        }
        OnMessage(m);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
