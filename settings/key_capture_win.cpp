// The key capture control's window: painting, caret, focus, the modifier menu and the
// system's key state around the portable decisions.
#include "settings/key_capture_win.h"

#include <imm.h>

#include "common/heap.h"
#include "settings/key_names.h"

namespace {

// Translates window messages into calls on a KeyCapture state held per window, then carries out
// what those calls ask for: repaint, focus move or notice to the parent. WM_CREATE allocates the
// state and stores its pointer in the window's extra bytes, where StateOf finds it for later
// messages until WM_DESTROY frees it. Key messages run through HeldModifiers and a KeyCapture call
// into Apply, while Paint turns the current value into text. The name functions at the end fill in
// a missing scan code before the portable formatter asks the system for the key's name.
struct KeyWnd {
    KeyCapture k;
    HFONT font;
    int caretHeight;
};

KeyWnd* StateOf(HWND h) {
    return reinterpret_cast<KeyWnd*>(GetWindowLongPtrW(h, 0));
}

int SystemKeyName(int32_t lParam, WChar* buf, int size) {
    return GetKeyNameTextW(lParam, buf, size);
}

unsigned ScanToVKey(unsigned scan) {
    return MapVirtualKeyW(scan, MAPVK_VSC_TO_VK);
}

// Alt is bit 29 of the key message's lParam. The others come from GetKeyState, where a negative
// result means down and which keeps step with the messages this thread has taken from its queue.
unsigned HeldModifiers(LPARAM lp) {
    unsigned m = 0;
    if (lp & 0x20000000) m |= KeyModAlt;
    if (GetKeyState(VK_CONTROL) < 0) m |= KeyModCtrl;
    if (GetKeyState(VK_SHIFT) < 0) m |= KeyModShift;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) m |= KeyModWin;
    return m;
}

// A null font measures the one a fresh DC already has selected. The old font goes back in before
// the DC is released.
int FontHeight(HWND h, HFONT font) {
    HDC dc = GetDC(h);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(h, dc);
    return tm.tmHeight;
}

void Apply(HWND h, const KeyResult& r) {
    if (r.repaint) InvalidateRect(h, nullptr, TRUE);
    // With lParam 0, a wParam of 0 moves the focus to the next tab stop and any other value to the
    // previous one; a negative navigate means no move.
    if (r.navigate >= 0) SendMessageW(GetParent(h), WM_NEXTDLGCTL, r.navigate, 0);
    if (r.notify)
        SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), EN_CHANGE),
                     reinterpret_cast<LPARAM>(h));
}

void Paint(HWND h, KeyWnd* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    wchar_t text[128];
    int n;
    // Both branches leave n as the length really in text: lstrcpynW cuts a long empty text to 127
    // units and returns the buffer for lstrlenW to measure.
    if (s->k.value)
        n = FormatHotkeyName(s->k.value, text, 128);
    else
        n = lstrlenW(lstrcpynW(text, s->k.emptyText[0] ? s->k.emptyText : L"none", 128));
    if (GetWindowLongPtrW(h, GWL_STYLE) & WS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 1, 1, text, n);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, n, &size);
    // The text starts at x = 1, so a name 40 pixels wide puts the caret at 41. A thread's windows
    // share one caret, hence the focus check.
    if (GetFocus() == h) SetCaretPos(size.cx + 1, 1);
    if (old) SelectObject(dc, old);
    EndPaint(h, &ps);
}

void ShowMenu(HWND h, KeyWnd* s, LPARAM lp) {
    struct Item {
        unsigned id;
        const wchar_t* text;
    };
    // The ids are the modifier bits themselves, so they serve both for the check marks and as the
    // argument of KeyCaptureToggle.
    const Item items[] = {{KeyModShift, L"&Shift +"},
                          {KeyModCtrl, L"&Ctrl +"},
                          {KeyModAlt, L"&Alt +"},
                          {KeyModWin, L"&Win +"}};
    HMENU menu = CreatePopupMenu();
    for (const Item& i : items) {
        const bool on = (s->k.value >> 8) & i.id;
        AppendMenuW(menu, MF_STRING | (on ? MF_CHECKED : 0), i.id, i.text);
    }
    // The casts through short keep the sign: a low word of 0xFFFB is -5, not 65531.
    POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ClientToScreen(h, &p);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND; 0 means
    // that nothing was chosen, so no item may use 0 as its id.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, p.x, p.y, 0, h, nullptr);
    DestroyMenu(menu);
    if (chosen) {
        KeyCaptureToggle(&s->k, static_cast<unsigned>(chosen));
        InvalidateRect(h, nullptr, TRUE);
    }
}

LRESULT CALLBACK KeyWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    KeyWnd* s = StateOf(h);
    if (msg == WM_CREATE) {
        s = static_cast<KeyWnd*>(HeapAllocZero(sizeof(KeyWnd)));
        if (s) {
            KeyCaptureInit(&s->k);
            s->caretHeight = FontHeight(h, nullptr);
        }
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(s));
        // Key presses must not turn into input method composition.
        ImmAssociateContext(h, nullptr);
        return 0;
    }
    // The state is null before WM_CREATE, after WM_DESTROY and when the allocation failed; the
    // window then has default behaviour only.
    if (!s) return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY:
        // The slot is cleared before the memory goes, so that later messages such as WM_NCDESTROY
        // find null.
        SetWindowLongPtrW(h, 0, 0);
        HeapFreeBytes(s);
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would keep Tab, Enter, Esc and the arrows for itself. Since it no
        // longer handles Tab here, moving the focus is left to Apply.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wp > 255) break;
        // Returning 0 keeps the key from DefWindowProcW, which would act on system keys such as
        // Alt+F4 or F10.
        Apply(h, KeyCaptureKeyDown(&s->k, static_cast<unsigned>(wp), static_cast<uint32_t>(lp),
                                   HeldModifiers(lp),
                                   (GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) != 0));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wp > 255) break;
        Apply(h, KeyCaptureKeyUp(&s->k, static_cast<unsigned>(wp), static_cast<uint32_t>(lp)));
        return 0;
    case WM_SETFOCUS:
        CreateCaret(h, nullptr, 0, s->caretHeight);
        // A starting position only; the repaint requested below moves the caret behind the text.
        SetCaretPos(1, 1);
        ShowCaret(h);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        HideCaret(h);
        DestroyCaret();
        if (KeyCaptureKillFocus(&s->k)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        if (wp & MK_RBUTTON) {
            if (KeyCaptureRestore(&s->k)) InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        SetFocus(h);
        break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetFocus(h);
        break;
    case WM_RBUTTONUP:
        // Returning without DefWindowProcW also means that no WM_CONTEXTMENU follows the click.
        if ((s->k.options & KWO_MODMENU) && GetFocus() == h && KeyCaptureWantsMenu(&s->k))
            ShowMenu(h, s, lp);
        return 0;
    case WM_MOUSEWHEEL:
        // The equality demands the right button alone: Ctrl, Shift or another button held sets
        // more bits and fails it. KeyCaptureWheel comes last, so the state is touched only once
        // the other conditions hold.
        if ((s->k.options & KWO_WHEELSCAN) && GetFocus() == h && LOWORD(wp) == MK_RBUTTON &&
            KeyCaptureWheel(&s->k, static_cast<short>(HIWORD(wp)), ScanToVKey))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        Paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        if (GetWindowLongPtrW(h, GWL_STYLE) & WS_DISABLED) {
            RECT r;
            GetClientRect(h, &r);
            HideCaret(h);
            FillRect(reinterpret_cast<HDC>(wp), &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
            ShowCaret(h);
            return 1;
        }
        break;
    case WM_ENABLE:
        // Both the background and the text colour depend on WS_DISABLED.
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        // The font is only borrowed and is not deleted here. The new height applies to the caret
        // created at the next WM_SETFOCUS.
        s->font = reinterpret_cast<HFONT>(wp);
        s->caretHeight = FontHeight(h, s->font);
        return 1;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    default: {
        // lp is passed both as a text pointer and as a number, because its meaning depends on the
        // message. Apply is not involved, so a value set by the owner sends no EN_CHANGE.
        int64_t result = 0;
        bool repaint = false;
        if (KeyCaptureMessage(&s->k, msg, wp, reinterpret_cast<const WChar*>(lp),
                              static_cast<uint32_t>(lp), &result, &repaint)) {
            if (repaint) InvalidateRect(h, nullptr, TRUE);
            return static_cast<LRESULT>(result);
        }
    }
    }
    return DefWindowProcW(h, msg, wp, lp);
}

} // namespace

ATOM RegisterKeyWndClass(HINSTANCE module) {
    WNDCLASSW wc{};
    // The mouse-button entry editor takes a double click on its result field as that button.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = KeyWndProc;
    // Room for the state pointer at offset 0; the system zeroes these bytes, so StateOf gives null
    // until WM_CREATE stores it.
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = module;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kKeyWndClass;
    return RegisterClassW(&wc);
}

namespace {

// A value written by hand often has no scan code ("0x4B"): the system's name of the key needs
// one, so it is taken from the virtual key, with the extended flag where the keyboard has it.
uint32_t WithScanCode(uint32_t value) {
    if (value & 0x00FF0000) return value;
    const UINT scan = MapVirtualKeyW(value & 0xFF, MAPVK_VK_TO_VSC_EX);
    // Codes without a scan code, such as the wheel's 0x8A, stay as they are and get their fixed
    // names later.
    if (!(scan & 0xFF)) return value;
    value |= (scan & 0xFF) << 16;
    // If the lookup gives 0xE04D for key 0x27, the value becomes 0x014D0027. A prefix of 0xE1 sets
    // no flag.
    if ((scan & 0xFF00) == 0xE000) value |= 0x01000000;
    return value;
}

} // namespace

int FormatKeyName(uint32_t value, wchar_t* buf, int size) {
    return FormatKeyNameWith(WithScanCode(value), buf, size, SystemKeyName);
}

int FormatHotkeyName(uint32_t value, wchar_t* buf, int size) {
    return FormatHotkeyNameWith(WithScanCode(value), buf, size, SystemKeyName);
}
