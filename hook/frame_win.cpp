// The DLL's frame: process attach and detach, and the exports that install and remove the
// system-wide hooks and hand over the settings.
#include "hook/hook_shared_win.h"
#include "common/config.h"
#include "common/strutil.h"
#include "common/version.h"
#include "hook/roll_win.h"
#include "hook/snap/movesize_alpha_win.h"
#include "hook/snap/snap_win.h"

HookShared g_shared __attribute__((section(".shared"), shared)) = {};
HookLocal g_local = {};

// A copy of the main program that crashed leaves its owner behind in the shared block, which
// outlives it while any process keeps the DLL mapped.
bool OwnerAlive(const HookOwner& kind) {
    return kind.owner && IsWindow(kind.owner) && WindowPid(kind.owner) == kind.ownerPid;
}

DWORD WindowPid(HWND wnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    return pid;
}

namespace {

// Owner (and message) first: the first hook call may come before SetWindowsHookExW returns.
int InstallKind(HookOwner& kind, int type, HOOKPROC proc, HWND owner, DWORD thread) {
    kind.ownerTid = GetWindowThreadProcessId(owner, &kind.ownerPid);
    kind.owner = owner;
    kind.hook = SetWindowsHookExW(type, proc, g_local.module, thread);
    if (!kind.hook) {
        kind.owner = nullptr;
        return 0;
    }
    return 1;
}

int SetHookKind(HookOwner& kind, int type, HOOKPROC proc, HWND owner, UINT msg, DWORD thread) {
    if (kind.owner) {
        if (OwnerAlive(kind))
            return -1;
        // A process whose window is gone may still hold its hook: remove what is left of it.
        UnhookWindowsHookEx(kind.hook);
        kind.owner = nullptr;
    }
    if (!owner)
        return 0;
    kind.msg = msg;
    return InstallKind(kind, type, proc, owner, thread);
}

// A handle the system no longer knows is a hook it removed by itself: nothing is left to
// remove, so the kind is free to be installed again.
bool HookGone() {
    const DWORD e = GetLastError();
    return e == ERROR_INVALID_HOOK_HANDLE || e == ERROR_INVALID_HANDLE;
}

int UnHookKind(HookOwner& kind) {
    if (!kind.owner)
        return 1;
    if (!UnhookWindowsHookEx(kind.hook)) {
        if (OwnerAlive(kind) && !HookGone())
            return 0;
    }
    kind.hook = nullptr;
    kind.owner = nullptr;
    return 1;
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_local.module = module;
        GetWinVersion(nullptr, &g_local.osMajor);
        DWORD n = GetModuleFileNameA(nullptr, g_local.exePath, sizeof g_local.exePath);
        if (n >= sizeof g_local.exePath)
            n = 0;
        g_local.exePath[n] = 0;
        g_local.exePathLen = static_cast<int>(n);
        g_local.exeNamePos = GetFileNamePosA(g_local.exePath);
        g_local.getModuleMsg = RegisterWindowMessageW(L"KeloMsgGetModule ");
        DisableThreadLibraryCalls(module);
        InterlockedIncrement(&g_shared.attachCount);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Unloaded from a process that goes on running: no window may keep a procedure here.
        if (!reserved) {
            SnapReleaseForUnload();
            MoveSizeReleaseForUnload();
        }
        InterlockedIncrement(&g_shared.detachCount);
    }
    return TRUE;
}

uint32_t SetHookFlag(uint32_t mainFlag, uint32_t wheelFlag, uint32_t wndFlag, uint32_t mapFlags) {
    uint32_t previous = g_shared.mainFlag;
    g_shared.wheelFlag = wheelFlag;
    g_shared.wndFlag = wndFlag;
    g_shared.mapFlags = mapFlags;
    g_shared.mainFlag = mainFlag;
    // A feature switched off leaves nothing behind on the windows it changed.
    if ((previous & CaptionRoll) && !(mainFlag & CaptionRoll))
        RestoreAllRolled();
    if ((previous & WheelAlpha) && !(mainFlag & WheelAlpha))
        ClearAllWheelTransparency();
    return previous;
}

void SetRuleImageKeys(uint32_t wheelKey, uint32_t wndKey) {
    g_shared.wheelImageKey = wheelKey;
    g_shared.wndImageKey = wndKey;
}

int SetHookGetMsg(HWND owner, UINT msg, DWORD thread) {
    return SetHookKind(g_shared.getMsg, WH_GETMESSAGE, GetMsgHookProc, owner, msg, thread);
}
int UnHookGetMsg() {
    if (g_shared.getMsg.owner) {
        RestoreAllRolled();
        ClearAllWheelTransparency();
    }
    return UnHookKind(g_shared.getMsg);
}

int SetHookCallWnd(HWND owner, UINT msg, DWORD thread) {
    return SetHookKind(g_shared.callWnd, WH_CALLWNDPROC, CallWndHookProc, owner, msg, thread);
}
int UnHookCallWnd() { return UnHookKind(g_shared.callWnd); }

int SetHookMouse(HWND owner, UINT msg, DWORD thread) {
    return SetHookKind(g_shared.mouse, WH_MOUSE, MouseHookProc, owner, msg, thread);
}
int UnHookMouse() { return UnHookKind(g_shared.mouse); }

uint32_t SetHookHotkey(const uint32_t* block) {
    uint32_t previous = g_shared.hhk[0];
    if (block) {
        for (int i = 0; i < 5; ++i)
            g_shared.hhk[i] = block[i];
    }
    return previous;
}

int SetHookDebug(HWND owner, uint32_t mask, DWORD thread) {
    if (!owner)
        return 0;
    HookOwner& debug = g_shared.debug;
    if (debug.owner && OwnerAlive(debug)) {
        if (debug.owner != owner)
            return -1;
        if (thread == 0 || thread == g_shared.debugThreadId) {
            g_shared.debugMask = mask;
            return 2;
        }
        if (!UnhookWindowsHookEx(debug.hook))
            return 0;
    } else if (debug.owner) {
        UnhookWindowsHookEx(debug.hook);  // what is left of a stale owner's hook
    }
    g_shared.debugMask = mask;
    g_shared.debugThreadId = thread;
    return InstallKind(debug, WH_DEBUG, DebugHookProc, owner, thread);
}

int UnHookDebug() { return UnHookKind(g_shared.debug); }

uint32_t GetHookBeat(int type) {
    switch (type) {
    case WH_GETMESSAGE:
        return g_shared.getMsg.beat;
    case WH_CALLWNDPROC:
        return g_shared.callWnd.beat;
    case WH_MOUSE:
        return g_shared.mouseWheelTick;
    case WH_MOUSE_LL:
        return g_shared.llEventTick;
    default:
        return 0;
    }
}

int GetDllCount(LONG* attach, LONG* detach) {
    LONG a = g_shared.attachCount;
    LONG d = g_shared.detachCount;
    if (attach)
        *attach = a;
    if (detach)
        *detach = d;
    return static_cast<int>(a - d);
}

} // extern "C"
