// The program file of another process's window, asked from inside that process: a one-shot
// message hook on the window's thread answers with a global atom.
#include "hook/hook_shared_win.h"

namespace {

const wchar_t kQueryEventW[] = L" K_GetModule ";
constexpr DWORD kQueryTimeoutMs = 200;

LRESULT CALLBACK ModuleQueryHookProc(int code, WPARAM removal, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && msg && msg->message == WM_NULL) {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        if (n && n < MAX_PATH)
            g_shared.moduleQueryAtom = GlobalAddAtomW(path);
        if (HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, kQueryEventW)) {
            SetEvent(event);
            CloseHandle(event);
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

// Asks the window's thread for its program file. Returns the atom that holds the answer (the
// caller reads it and calls ReleaseAnswer), 0 on failure.
ATOM QueryModuleAtom(HWND wnd, DWORD thread) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, kQueryEventW);
    if (!event)
        return 0;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, ModuleQueryHookProc, g_local.module, thread);
    if (!hook) {
        CloseHandle(event);
        return 0;
    }
    g_shared.moduleQueryHook = hook;
    PostMessageW(wnd, WM_NULL, 0, 0);
    DWORD r = WaitForSingleObject(event, kQueryTimeoutMs);
    CloseHandle(event);
    UnhookWindowsHookEx(hook);
    g_shared.moduleQueryHook = nullptr;
    return r == WAIT_OBJECT_0 ? g_shared.moduleQueryAtom : 0;
}

void ReleaseAnswer(ATOM atom) {
    GlobalDeleteAtom(atom);
    g_shared.moduleQueryAtom = 0;
}

// The window's thread, or 0 when the window is gone or another query runs on the desktop.
DWORD QueryThread(HWND wnd, bool* own) {
    if (g_shared.moduleQueryHook)
        return 0;
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(wnd, &pid);
    *own = pid == GetCurrentProcessId();
    return thread;
}

} // namespace

extern "C" {

int GetWndModuleNameW(HWND wnd, wchar_t* buffer, int size) {
    bool own = false;
    DWORD thread = QueryThread(wnd, &own);
    if (!thread)
        return 0;
    if (own)
        return buffer && size > 0 ? static_cast<int>(GetModuleFileNameW(nullptr, buffer, size)) : 0;
    ATOM atom = QueryModuleAtom(wnd, thread);
    if (!atom)
        return 0;
    int n = buffer && size > 0 ? static_cast<int>(GlobalGetAtomNameW(atom, buffer, size)) : 0;
    ReleaseAnswer(atom);
    return n;
}

int GetWndModuleNameA(HWND wnd, char* buffer, int size) {
    bool own = false;
    DWORD thread = QueryThread(wnd, &own);
    if (!thread)
        return 0;
    if (own)
        return buffer && size > 0 ? static_cast<int>(GetModuleFileNameA(nullptr, buffer, size)) : 0;
    ATOM atom = QueryModuleAtom(wnd, thread);
    if (!atom)
        return 0;
    int n = buffer && size > 0 ? static_cast<int>(GlobalGetAtomNameA(atom, buffer, size)) : 0;
    ReleaseAnswer(atom);
    return n;
}

} // extern "C"
