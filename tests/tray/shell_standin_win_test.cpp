/*
 * Puts up windows with the class names of the desktop and taskbar and answers notification icon
 * requests in the shell's place. Create registers the classes and builds the windows; requests
 * then reach the taskbar window as WM_COPYDATA and pass through g_shell to OnCopyData, which
 * updates icons_ and appends to records_. HasIcon looks in icons_, and IconPixels turns a record's
 * icon bytes into colours that can be compared. g_shell points to one Shell, so one at a time gets
 * requests, from Create until Destroy.
 */
#include "tests/tray/shell_standin_win_test.h"

namespace standin {

namespace {

Shell* g_shell = nullptr;

// Wine's shell32 sends its own platform-independent record (dwData = the NIM_ operation).
struct WineNotifyData {
    // The handle travels as 32 bits, which keeps the layout the same for 32-bit and 64-bit
    // senders.
    LONG hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    UINT uTimeoutOrVersion;
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    UINT width;
    UINT height;
    UINT planes;
    UINT bpp;
};

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // A click must not take activation away from the window that has it.
    if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(h, m, w, l);
}

void Register(const wchar_t* cls, WNDPROC proc) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    RegisterClassW(&wc);
}

} // namespace

LRESULT CALLBACK Shell::TaskbarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COPYDATA && g_shell)
        return g_shell->OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(l));
    return PlainProc(h, m, w, l);
}

LRESULT Shell::OnCopyData(const COPYDATASTRUCT* cds) {
    if (!cds || cds->cbData < sizeof(WineNotifyData)) return FALSE;
    const auto* d = static_cast<const WineNotifyData*>(cds->lpData);
    TrayRecord r = {};
    r.op = static_cast<DWORD>(cds->dwData);
    // Window handles have 32 significant bits, so sign extension gives back the full handle in a
    // 64-bit process.
    r.wnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(d->hWnd));
    r.id = d->uID;
    r.flags = d->uFlags;
    r.callbackMsg = d->uCallbackMessage;
    // A tip that fills all 128 characters has no terminator, hence the bounded length.
    if (d->uFlags & NIF_TIP) r.tip.assign(d->szTip, wcsnlen(d->szTip, 128));
    if (d->uFlags & NIF_ICON) {
        r.width = d->width;
        r.height = d->height;
        r.bpp = d->bpp;
        const uint8_t* bits = static_cast<const uint8_t*>(cds->lpData) + sizeof(WineNotifyData);
        // The buffer is valid only while the message is handled, so the mask and colour bytes are
        // copied.
        r.iconBits.assign(bits, bits + (cds->cbData - sizeof(WineNotifyData)));
    }
    auto it = icons_.begin();
    for (; it != icons_.end(); ++it)
        if (it->first == r.wnd && it->second == r.id) break;
    bool known = it != icons_.end();
    // As the shell: an icon is added once, and only an icon it holds is changed or deleted.
    r.accepted = accepting_ && (r.op == NIM_ADD ? !known : known);
    if (r.accepted && r.op == NIM_ADD) icons_.push_back({r.wnd, r.id});
    // An accepted delete means the search found the icon, so the iterator is not end().
    if (r.accepted && r.op == NIM_DELETE) icons_.erase(it);
    // Refused requests are recorded too, with accepted false.
    records_.push_back(r);
    return r.accepted;
}

bool Shell::HasIcon(HWND wnd, UINT id) const {
    for (const auto& i : icons_)
        if (i.first == wnd && i.second == id) return true;
    return false;
}

bool Shell::Create() {
    g_shell = this;
    Register(L"Shell_TrayWnd", TaskbarProc);
    Register(L"TrayNotifyWnd", PlainProc);
    Register(L"Progman", PlainProc);
    Register(L"SHELLDLL_DefView", PlainProc);
    int w = GetSystemMetrics(SM_CXSCREEN);
    int h = GetSystemMetrics(SM_CYSCREEN);
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // On a screen 1080 high the desktop takes rows 0 to 1049 and the taskbar the last 30.
    desktop_ = CreateWindowExW(WS_EX_NOACTIVATE, L"Progman", L"Program Manager",
                               WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h - 30, nullptr,
                               nullptr, inst, nullptr);
    view_ = CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, w, h - 30,
                            desktop_, nullptr, inst, nullptr);
    list_ = CreateWindowExW(0, L"SysListView32", L"FolderView", WS_CHILD | WS_VISIBLE, 0, 0, w,
                            h - 30, view_, nullptr, inst, nullptr);
    SetWindowPos(desktop_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    taskbar_ =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"Shell_TrayWnd", L"",
                        WS_POPUP | WS_VISIBLE, 0, h - 30, w, 30, nullptr, nullptr, inst, nullptr);
    trayArea_ = CreateWindowExW(0, L"TrayNotifyWnd", L"", WS_CHILD | WS_VISIBLE, w - 200, 0, 200,
                                30, taskbar_, nullptr, inst, nullptr);
    return desktop_ && view_ && list_ && taskbar_ && trayArea_;
}

void Shell::Destroy() {
    // Destroying these two also destroys their child windows.
    for (HWND* h : {&taskbar_, &desktop_})
        if (*h) {
            DestroyWindow(*h);
            *h = nullptr;
        }
    g_shell = nullptr;
}

std::vector<uint32_t> IconPixels(const TrayRecord& r) {
    std::vector<uint32_t> px;
    size_t n = static_cast<size_t>(r.width) * r.height;
    size_t maskBytes = (r.width * r.height + 15) / 16 * 2;
    // A 16x16 icon needs 32 mask bytes plus 1024 colour bytes; fewer, or another depth, gives an
    // empty result.
    if (r.bpp != 32 || r.iconBits.size() < maskBytes + n * 4) return px;
    const uint8_t* c = r.iconBits.data() + maskBytes;
    const uint8_t* mask = r.iconBits.data();
    size_t maskRow = (r.width + 15) / 16 * 2;
    for (size_t i = 0; i < n; ++i) {
        size_t x = i % r.width, y = i / r.width;
        // Mask bits run from the high bit down: pixel 17 of a 16-wide icon is x 1, y 1, so byte 2,
        // bit 0x40.
        bool see = mask[y * maskRow + x / 8] & (0x80 >> (x % 8));
        uint32_t rgb = (uint32_t(c[i * 4 + 2]) << 16) | (uint32_t(c[i * 4 + 1]) << 8) | c[i * 4];
        // A set mask bit over black means see-through, marked 0xFF000000 to differ from opaque
        // black, which is 0.
        px.push_back(see && rgb == 0 ? 0xFF000000u : rgb);
    }
    return px;
}

} // namespace standin
