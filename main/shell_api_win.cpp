/*
 * Each wrapper gets its function pointer from a function-local static that the first call fills,
 * then calls through it or returns the failure value. The two shell functions share one table; the
 * common controls function has its own pointer.
 */
#include "main/shell_api_win.h"

#include "common/system_dll.h"

namespace {

struct ShellApi {
    decltype(&Shell_NotifyIconW) notifyIcon;
    decltype(&SHAppBarMessage) appBarMessage;
};

const ShellApi& Shell() {
    static ShellApi api;
    static bool tried;
    if (!tried) {
        // Set before the attempt, so a failed load is not repeated on later calls.
        tried = true;
        const ProcSlot slots[] = {{"Shell_NotifyIconW", &api.notifyIcon},
                                  {"SHAppBarMessage", &api.appBarMessage}};
        HMODULE shell = LoadSystemLibrary(L"shell32.dll");
        // A partial bind is discarded: either both pointers are usable or both are null.
        if (!shell || !BindProcs(shell, slots, 2)) api = {};
    }
    return api;
}

} // namespace

BOOL ShellNotifyIcon(DWORD op, NOTIFYICONDATAW* data) {
    return Shell().notifyIcon ? Shell().notifyIcon(op, data) : FALSE;
}

UINT_PTR ShellAppBarMessage(DWORD msg, APPBARDATA* data) {
    return Shell().appBarMessage ? Shell().appBarMessage(msg, data) : 0;
}

BOOL InitControlClasses(const INITCOMMONCONTROLSEX* icc) {
    static decltype(&InitCommonControlsEx) init;
    static bool tried;
    if (!tried) {
        tried = true;
        const ProcSlot slot = {"InitCommonControlsEx", &init};
        HMODULE controls = LoadLibraryW(L"comctl32.dll");
        if (!controls || !BindProcs(controls, &slot, 1)) init = nullptr;
    }
    return init ? init(icc) : FALSE;
}
