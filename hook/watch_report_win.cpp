// The hook DLL's part of the watchdog: the message hook tells the main program about wheel
// turns that the mouse hook never saw, which happens when the system has removed it; the turns
// the hooks post themselves are noted, so that they never count as missed.
#include "common/hook_watch.h"
#include "hook/hook_shared_win.h"

BOOL PostOwnTurn(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HookTurns& t = g_area.turns;
    const uint32_t ticket =
        static_cast<uint32_t>(InterlockedIncrement(reinterpret_cast<volatile LONG*>(&t.next)) - 1);
    HookTurnNote(&t, ticket, reinterpret_cast<uintptr_t>(wnd), wParam,
                 static_cast<uint64_t>(lParam));
    return PostMessageW(wnd, msg, wParam, lParam);
}

void WatchMouseHook(const MSG* msg) {
    // A turn the hooks posted is none the mouse hook missed, however late its window takes it.
    if (HookTurnTake(&g_area.turns, reinterpret_cast<uintptr_t>(msg->hwnd), msg->wParam,
                     static_cast<uint64_t>(msg->lParam)))
        return;
    const HookOwner& mouse = Block().mouse;
    const HWND owner = mouse.owner;
    const DWORD now = GetTickCount();
    const DWORD lastWheel = g_area.mouseWheelTick;
    // Any process can write the tick: one from the future is nobody's, and reports nothing.
    if (static_cast<int32_t>(now - lastWheel) < 0) return;
    if (!HookWatchWheelMissed(now, lastWheel, g_local.missReportTick, owner != nullptr)) return;
    g_local.missReportTick = now;
    // A mouse report whose message is the wheel: the mouse hook itself reports only moves.
    PostMessageW(owner, mouse.msg, MAKEWPARAM(msg->message, 0), MAKELPARAM(msg->pt.x, msg->pt.y));
}
