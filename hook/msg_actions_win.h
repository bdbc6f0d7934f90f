#pragma once
// The message hook's actions on the messages other than the wheel, in the thread that takes
// the message out of its queue (PM_REMOVE only). The decisions are hook/msg_actions.h.
#include <windows.h>

// Carries out what the message asks for; a swallowed message becomes WM_NULL.
void RunMsgActions(MSG* msg);

// In a list view's label edit box: selects the name without its extension (mode 1), the
// extension (2), or on F2 (0) the next of base name, extension, everything. The parent is the
// edit's parent when null. Index of the last '.', -1 without one, 0 when nothing was done.
int RenameSelect(HWND parent, HWND edit, int mode);
// Selects all text of a visible, enabled "Edit" child; its length, 0 when nothing was done.
int SelectAllEdit(HWND wnd);
// A middle click in a shell file view: one folder up. 2 or 1 when keys were sent, 0 not
// applicable, -1 on the desktop.
int GoUpFolder(HWND wnd);
// Up one folder from a shell view's list: Alt+Up (Left with Alt held: back) as input on the
// explorer from Windows 6 on, the older keys posted to the list otherwise. 2 or 1 as GoUpFolder.
int UpOneFolder(HWND list, HWND top, bool alt);
// Presses the requested modifiers (MOD_ bits) that are not down, presses and releases vk and
// releases what it pressed, in the order Shift, Ctrl, Alt, Win.
void SendKeyWithModifiers(UINT mods, BYTE vk);
// A hook-side volume key: 0 when the key is none, else kind << 24, with 0x10000 and the low
// 16 bits of the volume call's result when one was made.
UINT HookVolumeKey(HWND wnd, UINT vk, LPARAM lParam);
