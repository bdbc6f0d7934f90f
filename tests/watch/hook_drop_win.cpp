// Test build of the hook DLL only: loses a hook the way the system does, behind its owner's
// back (the handle is removed, the owner record stays as it was).
#include "hook/hook_shared_win.h"

namespace {

HHOOK HookOf(int type) {
    switch (type) {
    case WH_GETMESSAGE:
        return Block().getMsg.hook;
    case WH_CALLWNDPROC:
        return Block().callWnd.hook;
    case WH_MOUSE:
        return Block().mouse.hook;
    case WH_MOUSE_LL:
        return Block().ll.hook;
    default:
        return nullptr;
    }
}

} // namespace

extern "C" {

// The hook of that kind now (null when none), to see it installed again.
__declspec(dllexport) HHOOK KeloTestHookOf(int type) {
    return HookOf(type);
}

// 1 when the hook of that kind was removed.
__declspec(dllexport) int KeloTestDropHook(int type) {
    HHOOK hook = HookOf(type);
    return hook && UnhookWindowsHookEx(hook) ? 1 : 0;
}

} // extern "C"
