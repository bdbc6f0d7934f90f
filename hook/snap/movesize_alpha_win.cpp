// Translucency and size reports of the window being moved or sized in this process.
#include "hook/snap/movesize_alpha_win.h"

#include "common/config.h"
#include "common/wndutil.h"
#include "hook/snap/snap_step.h"
#include "hook/snap/snap_win.h"

namespace {

// The followed window. Per process and unlocked: it runs in the moving window's thread, and
// while one window is followed another one's loop starts nothing.
struct MoveSizeState {
    HWND current;      // the followed top-level window; null when none
    RECT start;        // its window rectangle at WM_ENTERSIZEMOVE
    HWND translucent;  // the window whose translucency this state controls
    BYTE alpha;        // alpha to apply; 0: none for this move
    int applied;       // nonzero once applied: the alpha the window had (255: not layered)
    uint32_t stepCode; // 9 moving, 1-8 the WMSZ edge; 0 before the first step
    uint32_t merged;   // the window's flags with its rule
};
MoveSizeState g_ms;

constexpr uint32_t kAlphaPerLevel = 25;

void ApplyAlpha(uint32_t bit) {
    if ((g_ms.merged & bit) && g_ms.alpha && !g_ms.applied && g_ms.translucent)
        g_ms.applied = SetWndAlpha(g_ms.translucent, g_ms.alpha); // 0: tried again next step
}

void Opaque() {
    if (g_ms.applied && g_ms.translucent && IsWindow(g_ms.translucent))
        SetWndLayered(g_ms.translucent, 0, 255, 0);
    g_ms.applied = 0;
    g_ms.translucent = nullptr;
}

LPARAM PackSize(LONG cx, LONG cy) {
    return MAKELPARAM(static_cast<WORD>(cx & 0xFFFF), static_cast<WORD>(cy & 0xFFFF));
}

void ReportSizing(WPARAM edge, const RECT* rc) {
    PostCallWndReport(MAKEWPARAM(WM_SIZING, static_cast<WORD>(edge & 0xFFFF)),
                      PackSize(rc->right - rc->left, rc->bottom - rc->top));
}

bool KeyUp(int vk) {
    return GetKeyState(vk) >= 0;
}

} // namespace

int IsDirectXLoaded() {
    static const wchar_t* const kModules[] = {L"ddraw.dll", L"d3d8.dll", L"d3d9.dll"};
    for (int i = 0; i < 3; ++i) {
        if (GetModuleHandleW(kModules[i])) return i + 1;
    }
    return 0;
}

void MoveSizeBegin(HWND wnd, uint32_t merged) {
    if (!wnd || !SnapMoveSizeWatched(Block().wndFlag)) return;
    if (g_ms.current && !IsWindow(g_ms.current)) g_ms.current = nullptr; // its end was never seen
    if (g_ms.current || (GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) return;
    // A window left translucent by a move that never ended.
    Opaque();
    uint32_t alpha = 0;
    const uint32_t ex = static_cast<uint32_t>(GetWindowLongW(wnd, GWL_EXSTYLE));
    if ((merged & (MoveAlpha | SizeAlpha)) && !(ex & WS_EX_LAYERED) && KeyUp(VK_SHIFT) &&
        KeyUp(VK_CONTROL) && !((merged & NoAlphaDirectX) && IsDirectXLoaded())) {
        alpha = FlagField(merged, MoveSizeAlpha) * kAlphaPerLevel;
        if (alpha > 255) alpha = 255; // a hand-edited level above 10 stays opaque rather than wrap
    }
    g_ms.alpha = static_cast<BYTE>(alpha);
    g_ms.applied = 0;
    g_ms.merged = merged;
    g_ms.translucent = wnd;
    if (!GetWindowRect(wnd, &g_ms.start)) SetRectEmpty(&g_ms.start);
    g_ms.stepCode = 0;
    g_ms.current = wnd;
    PostCallWndReport(WM_ENTERSIZEMOVE, reinterpret_cast<LPARAM>(wnd));
}

void MoveSizeMoving(HWND wnd) {
    if (!wnd || wnd != g_ms.current) return;
    // Every WM_MOVING is a move step, whatever its wParam says.
    g_ms.stepCode = kSnapStepMove;
    ApplyAlpha(MoveAlpha);
}

void MoveSizeSizing(HWND wnd, WPARAM edge, const RECT* proposed) {
    if (!wnd || wnd != g_ms.current || !proposed) return;
    // The first WM_SIZING of a click on the border carries the start rectangle unchanged.
    if (g_ms.stepCode != 0 || !EqualRect(proposed, &g_ms.start)) {
        g_ms.stepCode = static_cast<uint32_t>(edge);
        ApplyAlpha(SizeAlpha);
    }
    if ((g_ms.merged & SizeTip) && !SnapIsSubclassed(wnd)) ReportSizing(edge, proposed);
}

void MoveSizeSnappedSizing(HWND wnd, WPARAM edge, const RECT* final) {
    if (wnd && wnd == g_ms.current && final && (g_ms.merged & SizeTip)) ReportSizing(edge, final);
}

void MoveSizePosChanged(HWND wnd, const WINDOWPOS* pos) {
    if (!wnd || wnd != g_ms.current || !pos || (pos->flags & SWP_NOSIZE)) return;
    if (g_ms.stepCode >= 1 && g_ms.stepCode <= 8 && (g_ms.merged & SizeTip))
        PostCallWndReport(MAKEWPARAM(WM_WINDOWPOSCHANGED, static_cast<WORD>(g_ms.stepCode)),
                          PackSize(pos->cx, pos->cy));
}

void MoveSizeEnd(HWND wnd, UINT msg) {
    if (!wnd || wnd != g_ms.current) return;
    g_ms.current = nullptr;
    g_ms.stepCode = 0;
    PostCallWndReport(msg, reinterpret_cast<LPARAM>(wnd));
    Opaque();
}

void MoveSizeReleaseForUnload() {
    // The DLL leaves in the middle of a move (its hooks were removed): the end message will not
    // be seen. A window of this thread is made opaque as at the end; one of another thread is
    // only given full alpha, since changing its style would send to that thread from here.
    HWND wnd = g_ms.translucent;
    if (g_ms.applied && wnd && IsWindow(wnd)) {
        if (GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId())
            SetWndLayered(wnd, 0, 255, 0);
        else
            SetWndAlpha(wnd, 255);
    }
    g_ms.applied = 0;
    g_ms.translucent = nullptr;
    g_ms.current = nullptr;
}

void MoveSizeDestroyed(HWND wnd) {
    // A window destroyed in its loop: the end is reported, so a size tip does not stay up.
    if (wnd && wnd == g_ms.current) MoveSizeEnd(wnd, WM_CAPTURECHANGED);
}
