// The layered-window binding of this process and the attribute helpers over it.
#include "common/wndutil.h"

namespace {

using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
using GetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF*, BYTE*, DWORD*);

// Written without a lock: threads that bind at the same time store the same values. The
// module handle is stored last and marks the binding as made.
HMODULE g_user32;
FARPROC g_procs[kLayeredApiCount];
UINT g_mask;

constexpr UINT kRepaint = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME; // 0x485
// Changing the extended style of a window of another thread waits for that thread (it is sent
// WM_STYLECHANGING and WM_STYLECHANGED; under Wine the change itself is a message to it): only
// a window that answered within this bound just before has it changed.
constexpr UINT kStyleAnswerMs = 100;

bool StyleChangeAnswered(HWND hwnd) {
    return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId() ||
           IsWndResponding(hwnd, kStyleAnswerMs);
}

SetLayeredFn SetFn() {
    return (LoadLayeredApi() & LAYERED_SETATTRIBUTES)
               ? reinterpret_cast<SetLayeredFn>(reinterpret_cast<void*>(g_procs[0]))
               : nullptr;
}
GetLayeredFn GetFn() {
    return (LoadLayeredApi() & LAYERED_GETATTRIBUTES)
               ? reinterpret_cast<GetLayeredFn>(reinterpret_cast<void*>(g_procs[3]))
               : nullptr;
}

} // namespace

UINT LoadLayeredApi() {
    if (g_user32) return g_mask;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return 0;
    FARPROC procs[kLayeredApiCount];
    const void* found[kLayeredApiCount];
    for (int i = 0; i < kLayeredApiCount; ++i) {
        procs[i] = GetProcAddress(user32, kLayeredApi[i].name);
        found[i] = reinterpret_cast<const void*>(procs[i]);
    }
    UINT mask = LayeredMaskOf(found);
    if (!mask) return 0;
    for (int i = 0; i < kLayeredApiCount; ++i)
        g_procs[i] = procs[i];
    g_mask = mask;
    g_user32 = user32;
    return mask;
}

int FreeLayeredApi() {
    g_user32 = nullptr;
    g_mask = 0;
    for (FARPROC& p : g_procs)
        p = nullptr;
    return 1;
}

int SetWndLayered(HWND hwnd, COLORREF key, UINT alpha, DWORD lwaFlags) {
    SetLayeredFn set = SetFn();
    if (!set) return 0;
    LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    LONG want = static_cast<LONG>(LayeredExStyle(static_cast<uint32_t>(ex), lwaFlags));
    if (lwaFlags) {
        if (want != ex) {
            if (!StyleChangeAnswered(hwnd)) return 0;
            SetWindowLongW(hwnd, GWL_EXSTYLE, want);
        }
        return set(hwnd, key, static_cast<BYTE>(alpha), lwaFlags) ? 1 : 0;
    }
    if (want != ex) {
        // A window that does not answer keeps its layering, but shows opaque: the attributes
        // are set without waiting for its thread.
        if (!StyleChangeAnswered(hwnd)) {
            set(hwnd, 0, 255, LWA_ALPHA);
            return 0;
        }
        SetWindowLongW(hwnd, GWL_EXSTYLE, want);
        RedrawWindow(hwnd, nullptr, nullptr, kRepaint);
    }
    return 1;
}

int GetWndLayered(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* lwaFlags) {
    GetLayeredFn get = GetFn();
    if (!get) return 0;
    COLORREF k = 0;
    BYTE a = 0;
    DWORD f = 0;
    if (!get(hwnd, &k, &a, &f)) return 0;
    if (key) *key = k;
    if (alpha) *alpha = a;
    if (lwaFlags) *lwaFlags = f;
    return 1;
}

int SetWndAlpha(HWND hwnd, UINT alpha) {
    if (!SetFn()) return 0;
    COLORREF key = 0;
    BYTE previous = 255;
    DWORD flags = 0;
    GetWndLayered(hwnd, &key, &previous, &flags); // a colour key the window has survives
    if (!SetWndLayered(hwnd, key, alpha, flags | LWA_ALPHA)) return 0;
    return previous;
}
