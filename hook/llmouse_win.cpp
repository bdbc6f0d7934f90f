// The low-level mouse hook runs on a worker thread of the main program's process: Windows calls
// a WH_MOUSE_LL procedure in the installing thread, which must pump messages.
#include "hook/hook_shared_win.h"

namespace {

struct LLWorker {
    HANDLE thread;
    HANDLE ready;
    HANDLE stop;
};
LLWorker g_worker = {};

LRESULT CALLBACK LLMouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI LLMouseThread(LPVOID) {
    HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, LLMouseHookProc, g_local.module,
                                   g_shared.ll.threadArg);
    if (!hook)
        return 0;
    g_shared.ll.hook = hook;
    SetEvent(g_worker.ready);
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &g_worker.stop, FALSE, INFINITE, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    UnhookWindowsHookEx(hook);
    g_shared.ll.hook = nullptr;
    return 1;
}

void CloseWorker() {
    if (g_worker.thread)
        CloseHandle(g_worker.thread);
    if (g_worker.ready)
        CloseHandle(g_worker.ready);
    if (g_worker.stop)
        CloseHandle(g_worker.stop);
    g_worker = {};
}

} // namespace

extern "C" {

int UnHookLLMouse() {
    if (!g_shared.ll.owner)
        return 1;
    if (g_worker.thread) {
        SetEvent(g_worker.stop);
        if (WaitForSingleObject(g_worker.thread, 400) == WAIT_TIMEOUT)
            return 0;
    }
    CloseWorker();
    g_shared.ll.owner = nullptr;
    return 1;
}

int SetHookLLMouse(HWND owner, UINT msg, const void* block, DWORD threadArg) {
    if (!owner)
        return 0;
    if (g_shared.ll.owner) {
        // The worker lives in the owner's process: only that process can stop it.
        if (g_shared.ll.owner != owner || !g_worker.thread) {
            if (IsWindow(g_shared.ll.owner))
                return -1;
            g_shared.ll.owner = nullptr;
        } else if (!UnHookLLMouse()) {
            return 0;
        }
    }
    g_shared.ll.owner = owner;
    g_shared.ll.msg = msg;
    if (block) {
        const uint8_t* bytes = static_cast<const uint8_t*>(block);
        for (size_t i = 0; i < sizeof g_shared.ll.block; ++i)
            g_shared.ll.block[i] = bytes[i];
    }
    g_shared.ll.threadArg = threadArg;
    g_worker.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_worker.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_worker.ready && g_worker.stop)
        g_worker.thread = CreateThread(nullptr, 0, LLMouseThread, nullptr, 0, nullptr);
    if (!g_worker.thread) {
        CloseWorker();
        g_shared.ll.owner = nullptr;
        return 0;
    }
    HANDLE waits[2] = {g_worker.thread, g_worker.ready};
    if (WaitForMultipleObjects(2, waits, FALSE, 400) == WAIT_OBJECT_0) {
        CloseWorker();
        g_shared.ll.owner = nullptr;
        return 0;
    }
    return 1;
}

} // extern "C"
