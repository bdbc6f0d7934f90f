// Process entry of the main program: one copy per desktop; a second start asks the running
// copy by the control message and ends; the first runs the hidden main dialog.
#include <windows.h>

#include "common/instance_lock_win.h"
#include "common/notify.h"
#include "common/system_dll.h"
#include "main/instance.h"
#include "main/main_dialog_win.h"
#include "main/resource.h"

namespace {

// A running copy's main window is there within moments of its mutex; one that starts up
// slowly or hangs is waited for this long at most.
constexpr unsigned kFindCopyMs = 3000;
constexpr UINT kPingMs = 1000;

// The main dialog of a running copy: no owner, and it answers the ping.
bool MainWindowAnswers(HWND wnd) {
    wchar_t cls[8];
    if (GetWindow(wnd, GW_OWNER) || GetClassNameW(wnd, cls, 8) != 6 ||
        lstrcmpW(cls, L"#32770") != 0)
        return false;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(wnd, g_pingMsgId, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kPingMs,
                               &answer) &&
           answer == static_cast<DWORD_PTR>(kInstancePingAnswer);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR args, int) {
    RestrictLibrarySearch();
    HINSTANCE inst = GetModuleHandleW(nullptr);
    g_notifyMsgId = RegisterWindowMessageW(kNotifyMsgName);
    g_pingMsgId = RegisterWindowMessageW(kInstancePingMsgName);

    // The desktop window differs per desktop, so each desktop gets its own mutex. Without one
    // the program runs unguarded.
    wchar_t name[40];
    FormatInstanceMutexName(name, 40,
                            static_cast<int32_t>(reinterpret_cast<INT_PTR>(GetDesktopWindow())));
    InstanceLock lock;
    if (!TakeInstanceLock(name, MainWindowAnswers, kFindCopyMs, &lock, nullptr)) {
        int code = SecondStartCode(args);
        if (code < 0) return 0; // silent start: the running copy is enough
        // A broadcast, because the sender does not know the main window.
        PostMessageW(HWND_BROADCAST, g_notifyMsgId, static_cast<WPARAM>(code),
                     static_cast<LPARAM>(GetCurrentThreadId()));
        MessageBeep(0);
        return 0;
    }

    HWND dlg = CreateDialogParamW(inst, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                  reinterpret_cast<LPARAM>(inst));
    if (!dlg) return 0;

    MSG msg = {};
    // GetMessageW returns -1 on an error; that too ends the loop instead of spinning.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(dlg, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    ReleaseInstanceLock(&lock);
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}
