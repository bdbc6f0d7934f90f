// The message hook: runs in every thread that takes a message out of its queue. The wheel is
// converted first (hook/wheel_scroll_win.cpp); the window, key and shell actions follow for
// messages really taken out (hook/msg_actions_win.cpp); what is left goes on to the next hook.
#include "hook/hook_shared_win.h"
#include "hook/msg_actions_win.h"
#include "hook/wheel_hook_win.h"

LRESULT CALLBACK GetMsgHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && lParam) {
        HookBeat(Block().getMsg, g_local.getMsgBeat);
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        const bool wheel = msg->message == WM_MOUSEWHEEL || msg->message == WM_MOUSEHWHEEL;
        if (wheel && (wParam & PM_REMOVE)) WatchMouseHook(msg);
        if (msg->message == WM_MOUSEWHEEL) {
            LRESULT result = 0;
            switch (HandleWheelMessage(code, wParam, msg, &result)) {
            case WMO_DONE:
                return result;
            case WMO_PASS:
                return CallNextHookEx(nullptr, code, wParam, lParam);
            case WMO_CONTINUE:
                break;
            }
        }
        if (wParam & PM_REMOVE) RunMsgActions(msg);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
