// The hook DLL's part of the watchdog: the message hook tells the main program about wheel
// turns that the mouse hook never saw, which happens when the system has removed it.
#include "common/hook_watch.h"
#include "hook/hook_shared_win.h"

void WatchMouseHook(const MSG* msg) {
    const HookOwner& mouse = Block().mouse;
    const HWND owner = mouse.owner;
    const DWORD now = GetTickCount();
    if (!HookWatchWheelMissed(now, g_area.mouseWheelTick, g_local.missReportTick,
                              owner != nullptr))
        return;
    g_local.missReportTick = now;
    // A mouse report whose message is the wheel: the mouse hook itself reports only moves.
    PostMessageW(owner, mouse.msg, MAKEWPARAM(msg->message, 0),
                 MAKELPARAM(msg->pt.x, msg->pt.y));
}
