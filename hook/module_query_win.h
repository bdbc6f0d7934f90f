#pragma once
// The program file of another process's window, asked from inside that process. Two ways:
// GetWndModuleNameW/A (exports) install a one-shot message hook on the window's thread and
// take the answer as a global atom; QueryModuleByMessage sends the registered message
// "KeloMsgGetModule ", which the call-window hook in the owning process answers with
// AnswerModuleQuery into a named 260-byte block (hook/module_query.h).
#include <windows.h>

// Length of the window's program path, copied into buffer (max bytes, cut to max - 1 and
// terminated) when given; 0 when the window's thread does not answer within timeoutMs.
int QueryModuleByMessage(HWND wnd, char* buffer, int max, UINT timeoutMs);
// The owning process's side: writes its program path into the block named after pidWord,
// which must be this process's; size is what the question allows. Bytes written, 0 for none.
int AnswerModuleQuery(WPARAM pidWord, LPARAM size);
