// Process entry of the main program: one copy per desktop; a second start asks the running
// copy by the control message and ends; the first runs the hidden main dialog.
#include <windows.h>
#include <commctrl.h>

#include "main/instance.h"
#include "main/main_dialog_win.h"
#include "main/notify.h"
#include "main/resource.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR args, int) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  g_notifyMsgId = RegisterWindowMessageW(kNotifyMsgName);

  // The desktop window differs per desktop, so each desktop gets its own mutex.
  wchar_t name[40];
  FormatInstanceMutexName(name, 40, static_cast<int32_t>(reinterpret_cast<INT_PTR>(GetDesktopWindow())));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    int code = SecondStartCode(args);
    if (code < 0) return 0;  // silent start: the running copy is enough
    // A broadcast, because the sender does not know the main window.
    PostMessageW(HWND_BROADCAST, g_notifyMsgId, static_cast<WPARAM>(code), static_cast<LPARAM>(GetCurrentThreadId()));
    MessageBeep(0);
    return 0;
  }
  // Without a mutex the program runs unguarded.

  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  HWND dlg = CreateDialogParamW(inst, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc, reinterpret_cast<LPARAM>(inst));
  if (!dlg) return 0;

  MSG msg = {};
  // GetMessageW returns -1 on an error; that too ends the loop instead of spinning.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(dlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (mutex) CloseHandle(mutex);
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}
