#include "main/main_dialog_win.h"

#include "main/resource.h"

UINT g_notifyMsgId;

INT_PTR CALLBACK MainDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_EXIT:
        case IDM_EXIT:
          DestroyWindow(dlg);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return TRUE;
  }
  return FALSE;
}
