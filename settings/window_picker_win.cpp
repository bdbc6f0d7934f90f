// What the picker reads of a window and the outline it draws over it.
#include "settings/window_picker_win.h"

#include "common/wndutil.h"

namespace {

// A hung window is detected after a few seconds; the bound keeps a merely slow one from
// stalling each mouse move for longer than this.
constexpr UINT kTextTimeoutMs = 200;

constexpr int kOutlineWidth = 4;

} // namespace

int BoundedWindowText(HWND w, WCHAR* out, int cap) {
    out[0] = 0;
    if (!w || cap <= 1) return 0;
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, static_cast<WPARAM>(cap), reinterpret_cast<LPARAM>(out),
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, kTextTimeoutMs, &got))
        got = 0;
    // The answer comes from another program: never trust its count.
    out[cap - 1] = 0;
    int n = 0;
    while (n < cap - 1 && out[n])
        ++n;
    if (got < static_cast<DWORD_PTR>(n)) n = static_cast<int>(got);
    out[n] = 0;
    return n;
}

PickedWindow ReadPickedWindow(HWND w, WndPathQuery query, PickedBuffers* b) {
    BoundedWindowText(w, b->own, kRuleTextCap);
    HWND top = GetTopLevelWnd(w);
    BoundedWindowText(top ? top : w, b->top, kRuleTextCap);
    b->path[0] = 0;
    if (query) {
        // The whole path: one too long for the file is cut to the field and then refused on OK,
        // never stored cut.
        WCHAR path[MAX_PATH];
        int n = query(w, path, MAX_PATH);
        path[n > 0 && n < MAX_PATH ? n : 0] = 0;
        CopyRuleText(b->path, path);
    }
    GetWndClassName(w, b->cls, kRuleTextCap);
    LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    PickedWindow p{};
    p.ownText = b->own;
    p.topText = b->top;
    p.path = b->path;
    p.cls = b->cls;
    p.child = (style & WS_CHILD) != 0;
    p.ctrlId = GetDlgCtrlID(w);
    p.wow64 = IsWow64Wnd(w);
    return p;
}

int OutlineMode(HWND w, unsigned long osMajor) {
    return !(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) && osMajor >= 6 ? 1 : 0;
}

void DrawWindowOutline(HWND w, int mode, HRGN exclude) {
    RECT r;
    if (!w || IsIconic(w) || !GetWindowRect(w, &r) || IsRectEmpty(&r)) return;
    bool onScreen = mode != 0 || exclude || !IsWindowVisible(w);
    HDC dc = onScreen ? GetDC(nullptr) : GetWindowDC(w);
    if (!dc) return;
    if (exclude) ExtSelectClipRgn(dc, exclude, RGN_DIFF);
    int oldRop = SetROP2(dc, R2_NOT);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (region && GetWindowRgn(w, region) != ERROR) {
        if (onScreen) OffsetRgn(region, r.left, r.top);
        FrameRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), kOutlineWidth,
                 kOutlineWidth);
    } else {
        if (!onScreen) OffsetRect(&r, -r.left, -r.top);
        HPEN pen = CreatePen(PS_INSIDEFRAME, kOutlineWidth, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    if (region) DeleteObject(region);
    SetROP2(dc, oldRop);
    ReleaseDC(onScreen ? nullptr : w, dc);
}
