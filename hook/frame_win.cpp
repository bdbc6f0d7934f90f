// The DLL's frame: process attach and detach, and the exports that install and remove the
// system-wide hooks and hand over the settings.
#include "hook/hook_shared_win.h"
#include "common/config.h"
#include "common/strutil.h"
#include "common/version.h"
#include "hook/roll_win.h"
#include "hook/wheel_hook_win.h"
#include "hook/snap/movesize_alpha_win.h"
#include "hook/snap/snap_win.h"

HookArea g_area __attribute__((section(".shared"), shared)) = {};
HookLocal g_local = {};

// A copy of the main program that crashed leaves its owner behind in its block, which outlives
// it while any process keeps a view of it.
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

struct Kind {
    HookOwner HookBlock::*member;
    int claim;
};
constexpr Kind kGetMsg = {&HookBlock::getMsg, ClaimGetMsg};
constexpr Kind kCallWnd = {&HookBlock::callWnd, ClaimCallWnd};
constexpr Kind kMouse = {&HookBlock::mouse, ClaimMouse};
constexpr Kind kDebug = {&HookBlock::debug, ClaimDebug};

// The kinds the watchdog may install again (RenewHook).
struct Renewable {
    int type;
    const Kind* kind;
    HOOKPROC proc;
};
constexpr Renewable kRenewable[] = {{WH_GETMESSAGE, &kGetMsg, GetMsgHookProc},
                                    {WH_CALLWNDPROC, &kCallWnd, CallWndHookProc},
                                    {WH_MOUSE, &kMouse, MouseHookProc}};

// Another process holds the kind: in the published block, or by its claim.
bool HeldElsewhere(const Kind& k) {
    if (ClaimedByAnother(k.claim)) return true;
    if (Publishing()) return false;
    const HookOwner& published = Block().*k.member;
    return published.owner && OwnerAlive(published);
}

// -1 while a living owner holds the kind.
int SetHookKind(const Kind& k, int type, HOOKPROC proc, HWND owner, UINT msg, DWORD thread) {
    if (HeldElsewhere(k)) return -1;
    HookBlock* b = MineToWrite();
    if (!b) return 0;
    HookOwner& kind = b->*k.member;
    if (kind.owner) {
        if (OwnerAlive(kind)) return -1;
        // A process whose window is gone may still hold its hook: remove what is left of it.
        UnhookWindowsHookEx(kind.hook);
        kind.owner = nullptr;
        SetClaim(k.claim, nullptr);
    }
    if (!owner) return 0;
    kind.msg = msg;
    const int r = InstallKind(kind, type, proc, owner, thread);
    if (r == 1) SetClaim(k.claim, owner);
    return r;
}

// A handle the system no longer knows is a hook it removed by itself: nothing is left to
// remove, so the kind is free to be installed again.
bool HookGone() {
    const DWORD e = GetLastError();
    return e == ERROR_INVALID_HOOK_HANDLE || e == ERROR_INVALID_HANDLE;
}

int UnHookKind(const Kind& k) {
    HookBlock* b = g_local.mine;
    if (!b || !(b->*k.member).owner) {
        const HookOwner& published = Block().*k.member;
        if (!published.owner || Publishing()) return 1;
        // Another living process's hook: only that process can remove it.
        if (OwnerAlive(published)) return 0;
        // What is left of an ended publisher's hook.
        UnhookWindowsHookEx(published.hook);
        return 1;
    }
    HookOwner& kind = b->*k.member;
    if (!UnhookWindowsHookEx(kind.hook)) {
        if (OwnerAlive(kind) && !HookGone()) return 0;
    }
    kind.hook = nullptr;
    kind.owner = nullptr;
    SetClaim(k.claim, nullptr);
    return 1;
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_local.module = module;
        GetWinVersion(nullptr, &g_local.osMajor);
        DWORD n = GetModuleFileNameA(nullptr, g_local.exePath, sizeof g_local.exePath);
        if (n >= sizeof g_local.exePath) n = 0;
        g_local.exePath[n] = 0;
        g_local.exePathLen = static_cast<int>(n);
        g_local.exeNamePos = GetFileNamePosA(g_local.exePath);
        g_local.getModuleMsg = RegisterWindowMessageW(L"KeloMsgGetModule ");
        WheelScrollAttach();
        DisableThreadLibraryCalls(module);
        InterlockedIncrement(&g_area.attachCount);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Unloaded from a process that goes on running: no window may keep a procedure here.
        if (!reserved) {
            SnapReleaseForUnload();
            MoveSizeReleaseForUnload();
            ReleaseBlockViews();
        }
        InterlockedIncrement(&g_area.detachCount);
    }
    return TRUE;
}

uint32_t SetHookFlag(uint32_t mainFlag, uint32_t wheelFlag, uint32_t wndFlag, uint32_t mapFlags) {
    HookBlock* b = MineToWrite();
    if (!b) return Block().mainFlag;
    uint32_t previous = b->mainFlag;
    b->wheelFlag = wheelFlag;
    b->wndFlag = wndFlag;
    b->mapFlags = mapFlags;
    b->mainFlag = mainFlag;
    // A feature switched off leaves nothing behind on the windows it changed.
    if ((previous & CaptionRoll) && !(mainFlag & CaptionRoll)) RestoreAllRolled();
    if ((previous & WheelAlpha) && !(mainFlag & WheelAlpha)) ClearAllWheelTransparency();
    return previous;
}

void SetRuleImageKeys(uint32_t wheelKey, uint32_t wndKey) {
    HookBlock* b = MineToWrite();
    if (!b) return;
    b->wheelImageKey = wheelKey;
    b->wndImageKey = wndKey;
}

int SetHookGetMsg(HWND owner, UINT msg, DWORD thread) {
    return SetHookKind(kGetMsg, WH_GETMESSAGE, GetMsgHookProc, owner, msg, thread);
}
int UnHookGetMsg() {
    if (Block().getMsg.owner) {
        RestoreAllRolled();
        ClearAllWheelTransparency();
    }
    return UnHookKind(kGetMsg);
}

int SetHookCallWnd(HWND owner, UINT msg, DWORD thread) {
    return SetHookKind(kCallWnd, WH_CALLWNDPROC, CallWndHookProc, owner, msg, thread);
}
int UnHookCallWnd() {
    return UnHookKind(kCallWnd);
}

int SetHookMouse(HWND owner, UINT msg, DWORD thread) {
    return SetHookKind(kMouse, WH_MOUSE, MouseHookProc, owner, msg, thread);
}
int UnHookMouse() {
    return UnHookKind(kMouse);
}

uint32_t SetHookHotkey(const uint32_t* block) {
    HookBlock* b = block ? MineToWrite() : nullptr;
    if (!b) return Block().hhk[0];
    uint32_t previous = b->hhk[0];
    for (int i = 0; i < 5; ++i)
        b->hhk[i] = block[i];
    return previous;
}

int SetHookDebug(HWND owner, uint32_t mask, DWORD thread) {
    if (!owner) return 0;
    if (HeldElsewhere(kDebug)) return -1;
    HookBlock* b = MineToWrite();
    if (!b) return 0;
    HookOwner& debug = b->debug;
    if (debug.owner && OwnerAlive(debug)) {
        if (debug.owner != owner) return -1;
        if (thread == 0 || thread == b->debugThreadId) {
            b->debugMask = mask;
            return 2;
        }
        if (!UnhookWindowsHookEx(debug.hook)) return 0;
    } else if (debug.owner) {
        UnhookWindowsHookEx(debug.hook); // what is left of a stale owner's hook
    }
    b->debugMask = mask;
    b->debugThreadId = thread;
    const int r = InstallKind(debug, WH_DEBUG, DebugHookProc, owner, thread);
    if (r == 1) SetClaim(ClaimDebug, owner);
    return r;
}

int UnHookDebug() {
    return UnHookKind(kDebug);
}

uint32_t GetHookBeat(int type) {
    switch (type) {
    case WH_GETMESSAGE:
        return g_local.getMsgBeat;
    case WH_CALLWNDPROC:
        return g_local.callWndBeat;
    case WH_MOUSE:
        return g_area.mouseWheelTick;
    case WH_MOUSE_LL:
        return g_local.llTurns;
    default:
        return 0;
    }
}

// The watchdog's way back for a hook the system removed: installed again for the same owner,
// system-wide as the main program installs it, and nothing else changes (rolled and
// translucent windows stay; the remapper keeps what it holds). 1 done; 0 when the kind is not
// this process's or the system refuses it, and then the kind is free.
int RenewHook(int type) {
    if (type == WH_MOUSE_LL) return RenewLLMouseHook();
    HookBlock* b = g_local.mine;
    if (!b) return 0;
    for (const Renewable& r : kRenewable) {
        if (r.type != type) continue;
        HookOwner& kind = b->*r.kind->member;
        if (!kind.owner || kind.ownerPid != GetCurrentProcessId()) return 0;
        UnhookWindowsHookEx(kind.hook); // what may be left of it
        kind.hook = SetWindowsHookExW(type, r.proc, g_local.module, 0);
        if (kind.hook) return 1;
        kind.owner = nullptr;
        SetClaim(r.kind->claim, nullptr);
        return 0;
    }
    return 0;
}

int GetDllCount(LONG* attach, LONG* detach) {
    LONG a = g_area.attachCount;
    LONG d = g_area.detachCount;
    if (attach) *attach = a;
    if (detach) *detach = d;
    return static_cast<int>(a - d);
}

} // extern "C"
