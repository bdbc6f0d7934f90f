// The settings frame: template, tabs, page switching, closing through the page protocol and
// the keyboard switches of its message loop.
#include "settings/frame_win.h"

#include <commctrl.h>

#include <cstring>
#include <initializer_list>

#include "common/system_dll.h"
#include "settings/resource.h"

namespace {

// Builds a dialog template in memory, runs it as a modeless window and returns the code with which
// that window closed. RunFrame writes the template twice, once to measure and once to fill, then
// pumps messages until a quit arrives. The caller's FrameDesc is the shared state: InitFrame hangs
// it on the window, and the other handlers read it back through DescOf, so it must outlive the
// loop. Page changes from tab clicks, keys and refused closes meet in FRM_SELECTPAGE and
// SelectPage. Closing asks the created pages first, then commits, then destroys.
constexpr wchar_t kDefaultFace[] = L"ＭＳ Ｐゴシック";
constexpr WORD kDefaultSize = 9;
constexpr DWORD ETDT_ENABLETAB_ = 6;

// Null until InitFrame has stored the pointer; messages that arrive before WM_INITDIALOG see that,
// so callers check the result.
FrameDesc* DescOf(HWND frame) {
    return reinterpret_cast<FrameDesc*>(GetWindowLongPtrW(frame, GWLP_USERDATA));
}

// ---- the in-memory template ----------------------------------------------------------------

// Writes the pieces of a DLGTEMPLATE with its items; with a null out only measures.
class TemplateWriter {
  public:
    explicit TemplateWriter(BYTE* out) : out_(out) {}
    size_t size() const { return pos_; }
    // Pads to a multiple of 4 counted from the start of the template, so position 54 becomes 56.
    // The count also advances while measuring, which keeps both passes equal.
    void Align() {
        while (pos_ % 4)
            Put<BYTE>(0);
    }
    template <class T> void Put(T v) {
        if (out_) std::memcpy(out_ + pos_, &v, sizeof v);
        pos_ += sizeof v;
    }
    // The terminating zero is written too, so an empty string still takes one WORD.
    void Text(const wchar_t* s) {
        do
            Put<WORD>(static_cast<WORD>(*s));
        while (*s++);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
              const wchar_t* cls, const wchar_t* text) {
        Align();
        Put<DWORD>(style);
        Put<DWORD>(0);
        for (short v : {x, y, cx, cy})
            Put<short>(v);
        Put<WORD>(id);
        if (cls) {
            Text(cls);
        } else {
            // 0xFFFF says that the next WORD is a class atom and not the first character of a
            // class name.
            Put<WORD>(0xFFFF);
            Put<WORD>(atom);
        }
        Text(text);
        Put<WORD>(0); // no creation data
    }

  private:
    BYTE* out_;
    size_t pos_ = 0;
};

// The field order is the one DLGTEMPLATE prescribes. Both passes must get the same descriptor, or
// the measured size no longer fits what is written.
void WriteFrameTemplate(TemplateWriter& w, const FrameDesc& d) {

    w.Put<DWORD>(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU |
                 WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK);
    w.Put<DWORD>(0);
    // The item count; it must equal the number of Item calls below.
    w.Put<WORD>(3);
    for (short v : {short(0), short(0), short(114), short(80)})
        w.Put<short>(v);
    w.Put<WORD>(0); // no menu
    w.Put<WORD>(0); // the dialog class
    w.Text(L"設定");
    const bool face = d.fontFace && d.fontFace[0];
    // The size counts only together with a face: a fontSize of 12 with a null fontFace still gives
    // 9 points.
    w.Put<WORD>(face && d.fontSize ? d.fontSize : kDefaultSize);
    w.Text(face ? d.fontFace : kDefaultFace);
    constexpr WORD kButton = 0x0080;
    w.Item(WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 5, 60, 50, 15, IDOK,
           kButton, nullptr, L"OK");
    w.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 60, 50, 15, IDCANCEL, kButton,
           nullptr, L"キャンセル");
    w.Item(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_HOTTRACK, 5, 5, 105, 50,
           IDC_FRAME_TAB, 0, WC_TABCONTROLW, L"");
}

// ---- theme texture, bound at first use -----------------------------------------------------

// ---- pages ---------------------------------------------------------------------------------

HWND Tab(HWND frame) {
    return GetDlgItem(frame, IDC_FRAME_TAB);
}

// The tab control's display area in the frame's client coordinates.
RECT DisplayRect(HWND frame) {
    HWND tab = Tab(frame);
    RECT r;
    GetClientRect(tab, &r);
    // FALSE turns the control's whole area into the part left for a page, below the row of tabs.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(tab, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HWND CreatePage(HWND frame, FramePage& p) {
    // A failed creation leaves wnd null, so SelectPage tries again the next time the page is
    // chosen.
    p.wnd = CreateDialogParamW(p.module, MAKEINTRESOURCEW(p.templateId), frame, p.proc, p.param);
    return p.wnd;
}

void MoveBy(HWND frame, int id, int dx, int dy) {
    HWND h = GetDlgItem(frame, id);
    RECT r;
    GetWindowRect(h, &r);
    // SetWindowPos takes a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen coordinates.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(h, nullptr, r.left + dx, r.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL InitFrame(HWND frame, FrameDesc* d) {
    EnableTabTexture(frame);
    // Stored before any page is created, so a FRM_SELECTPAGE sent to the frame from then on finds
    // its descriptor.
    SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
    SetWindowLongPtrW(frame, GWL_EXSTYLE, GetWindowLongPtrW(frame, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    if (d->icon) SetClassLongPtrW(frame, GCLP_HICON, reinterpret_cast<LONG_PTR>(d->icon));

    if (d->startPage < 0) d->startPage = 0;
    // With 7 pages a start page of 9 becomes 6. Without pages it becomes -1, and the code below
    // then creates no page.
    if (d->startPage >= d->pageCount) d->startPage = d->pageCount - 1;
    HWND tab = Tab(frame);
    for (int i = 0; i < d->pageCount; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(d->pages[i].title ? d->pages[i].title : L"");
        SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        // Drops handles left from an earlier run of the same descriptor; SelectPage and Close take
        // a non-null wnd for a live page.
        d->pages[i].wnd = nullptr;
    }
    d->current = d->startPage;
    SendMessageW(tab, TCM_SETCURSEL, d->startPage, 0);

    HWND page = d->pageCount > 0 ? CreatePage(frame, d->pages[d->startPage]) : nullptr;
    const RECT disp = DisplayRect(frame);
    int dx = 0, dy = 0;
    RECT pr{};
    if (page) {
        GetWindowRect(page, &pr);
        // How much the start page is larger than the display area, negative if smaller. A page 400
        // wide in an area 300 wide gives dx = 100: frame and tab control grow by 100 and the
        // buttons move by 100.
        dx = (pr.right - pr.left) - (disp.right - disp.left);
        dy = (pr.bottom - pr.top) - (disp.bottom - disp.top);
    }
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT fr;
    GetWindowRect(frame, &fr);
    const int w = fr.right - fr.left + dx;
    const int h = fr.bottom - fr.top + dy;
    // Halves round toward minus infinity, also for a work area left of or above the origin.
    auto half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    // Centres the frame in the work area: 1920 wide from 0 with a frame of 500 gives left = 710. A
    // frame larger than the work area makes the difference negative, where -3 halves to -2.
    SetWindowPos(frame, nullptr, work.left + half(work.right - work.left - w),
                 work.top + half(work.bottom - work.top - h), w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (page) {
        RECT tr;
        GetWindowRect(tab, &tr);
        SetWindowPos(tab, nullptr, 0, 0, tr.right - tr.left + dx, tr.bottom - tr.top + dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        MoveBy(frame, IDCANCEL, dx, dy);
        MoveBy(frame, IDOK, dx, dy);
        // disp was measured before the resize but its corner still holds, since the tab control
        // only grew to the right and down. The page is a sibling of the tab control and must lie
        // above it to be seen.
        SetWindowPos(page, HWND_TOP, disp.left, disp.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(page, SW_SHOW);
    }
    if (d->focusControl) {
        HWND f = page ? GetDlgItem(page, d->focusControl) : nullptr;
        if (!f) f = GetDlgItem(frame, d->focusControl);
        if (f) {
            SetFocus(f);
            // FALSE tells the dialog manager to leave the focus where it was just set; TRUE would
            // let it choose the default control.
            return FALSE;
        }
    }
    return TRUE;
}

void SelectPage(HWND frame, FrameDesc* d, int index) {
    // Ignoring the current page also makes repeated requests harmless, which FrameProc and
    // SwitchKey rely on.
    if (index < 0 || index >= d->pageCount || index == d->current) return;
    HWND tab = Tab(frame);
    // Needed when the request did not come from the tab control, as from Close. TCM_SETCURSEL
    // sends no TCN_SELCHANGE, so this does not come back here.
    if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) != index) SendMessageW(tab, TCM_SETCURSEL, index, 0);
    FramePage& next = d->pages[index];
    if (!next.wnd && CreatePage(frame, next)) {
        const RECT disp = DisplayRect(frame);
        // The start page set the size of the frame; later pages are fitted to the display area
        // that resulted.
        SetWindowPos(next.wnd, nullptr, disp.left, disp.top, disp.right - disp.left,
                     disp.bottom - disp.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND old = d->pages[d->current].wnd;
    HWND focus = GetFocus();
    // Worked out before the old page is hidden, because hiding can move the focus. A focus on the
    // tab control or the buttons stays there.
    const bool focusLeaves = !focus || (old && (focus == old || IsChild(old, focus)));
    if (old) ShowWindow(old, SW_HIDE);
    if (next.wnd) {
        SetWindowPos(next.wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(next.wnd, SW_SHOW);
        // Posted, so the focus moves only after the current message is done. The final TRUE says
        // that wParam is a window handle.
        if (focusLeaves)
            PostMessageW(next.wnd, WM_NEXTDLGCTL,
                         reinterpret_cast<WPARAM>(GetNextDlgTabItem(next.wnd, nullptr, FALSE)),
                         TRUE);
    }
    d->current = index;
}

void Close(HWND frame, FrameDesc* d, int id) {
    for (int i = 0; i < d->pageCount; ++i) {
        HWND page = d->pages[i].wnd;
        if (!page) continue;
        // The sent message returns what the page stored with PageAnswer, or 0 if its procedure did
        // not handle it, which counts as consent. Pages before the refusing one have already
        // handled IDOK and get it again at the next try.
        if (SendMessageW(page, WM_COMMAND, id, 0) > 1) {
            SendMessageW(frame, FRM_SELECTPAGE, 0, i);
            return;
        }
    }
    // Runs while the pages still exist, so a failed commit loses no input. A null commit counts as
    // success, and Cancel skips it.
    if (id == IDOK && d->commit && !d->commit(frame)) return;
    for (int i = 0; i < d->pageCount; ++i) {
        if (d->pages[i].wnd) DestroyWindow(d->pages[i].wnd);
    }
    DestroyWindow(frame);
    // The id becomes the wParam of WM_QUIT and so the result of RunFrame.
    PostQuitMessage(id);
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return InitFrame(frame, reinterpret_cast<FrameDesc*>(lp));
    case WM_NOTIFY: {
        const NMHDR* n = reinterpret_cast<const NMHDR*>(lp);
        if (n->idFrom == IDC_FRAME_TAB && n->code == TCN_SELCHANGE)
            SendMessageW(frame, FRM_SELECTPAGE, 0, SendMessageW(n->hwndFrom, TCM_GETCURSEL, 0, 0));
        return FALSE;
    }
    case FRM_SELECTPAGE:
        if (FrameDesc* d = DescOf(frame)) SelectPage(frame, d, static_cast<int>(lp));
        return TRUE;
    case WM_COMMAND:
        // Escape and the close box arrive here as IDCANCEL too, through the dialog manager.
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            if (FrameDesc* d = DescOf(frame)) Close(frame, d, LOWORD(wp));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp in the frame: the next or the
// previous page, wrapping around. True when the key was taken.
bool SwitchKey(HWND frame, const MSG& m) {
    if (m.message != WM_KEYDOWN ||
        (m.wParam != VK_TAB && m.wParam != VK_NEXT && m.wParam != VK_PRIOR))
        return false;
    // GetKeyState is negative while the key is down. IsChild also accepts controls inside a page,
    // as it looks at all descendants.
    if (GetKeyState(VK_CONTROL) >= 0 || !IsChild(frame, m.hwnd) ||
        !(GetWindowLongPtrW(m.hwnd, GWL_STYLE) & WS_TABSTOP))
        return false;
    FrameDesc* d = DescOf(frame);
    if (!d) return false;
    if (d->pageCount >= 2) {
        const bool back = m.wParam == VK_TAB ? GetKeyState(VK_SHIFT) < 0 : m.wParam == VK_PRIOR;
        // Adding pageCount - 1 steps back without a negative remainder: with 7 pages, back from 0
        // is 6 % 7 = 6, and forward from 6 is 7 % 7 = 0.
        const int to = (d->current + (back ? d->pageCount - 1 : 1)) % d->pageCount;
        HWND tab = Tab(frame);
        SendMessageW(tab, TCM_SETCURFOCUS, to, 0);
        // A tab control that moved its selection without telling still shows the right page.
        SendMessageW(frame, FRM_SELECTPAGE, 0, SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    }
    // With fewer than two pages the key is still taken, so it does not reach IsDialogMessageW as
    // an ordinary Tab.
    return true;
}

} // namespace

int RunFrame(FrameDesc* desc) {
    TemplateWriter measure(nullptr);
    WriteFrameTemplate(measure, *desc);
    // Without GMEM_MOVEABLE the memory is fixed and the handle is itself the pointer, which the
    // casts below depend on.
    HGLOBAL mem = GlobalAlloc(GMEM_ZEROINIT, measure.size());
    if (!mem) return -1;
    TemplateWriter w(static_cast<BYTE*>(mem));
    WriteFrameTemplate(w, *desc);
    // InitFrame runs inside this call, so the start page exists and the frame has its final size
    // before the texts below are set.
    HWND frame = CreateDialogIndirectParamW(desc->module, static_cast<LPCDLGTEMPLATEW>(mem),
                                            nullptr, FrameProc, reinterpret_cast<LPARAM>(desc));
    GlobalFree(mem);
    if (!frame) return -1;
    if (desc->okText) SetDlgItemTextW(frame, IDOK, desc->okText);
    if (desc->cancelText) SetDlgItemTextW(frame, IDCANCEL, desc->cancelText);
    if (desc->title) SetWindowTextW(frame, desc->title);
    ShowWindow(frame, SW_SHOW);

    MSG m;
    BOOL got;
    while ((got = GetMessageW(&m, nullptr, 0, 0)) != 0 && got != -1) {
        // SwitchKey goes first because IsDialogMessageW would use Tab to move between controls.
        // The IsWindow checks cover messages still queued after Close has destroyed the frame.
        if (IsWindow(frame) && SwitchKey(frame, m)) continue;
        if (IsWindow(frame) && IsDialogMessageW(frame, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // The loop ended without Close, by a foreign WM_QUIT or a GetMessageW error. The quit is
    // posted again so that an enclosing message loop ends as well.
    if (IsWindow(frame)) {
        DestroyWindow(frame);
        PostQuitMessage(0);
    }
    return got == -1 ? 0 : static_cast<int>(m.wParam);
}

void EnableTabTexture(HWND frame) {
    using Fn = HRESULT(WINAPI*)(HWND, DWORD);
    static Fn fn = nullptr;
    static bool tried = false;
    if (!tried) {
        // Set before the lookup, so a missing library or export is not searched for again; fn then
        // stays null and the call does nothing.
        tried = true;
        if (HMODULE ux = LoadSystemLibrary(L"uxtheme.dll"))
            fn = reinterpret_cast<Fn>(
                reinterpret_cast<void*>(GetProcAddress(ux, "EnableThemeDialogTexture")));
    }
    if (fn) fn(frame, ETDT_ENABLETAB_);
}
