#pragma once
// What the editor dialogs of the pages (rule editors, mouse-button entry editor) do when they
// open: the theme's tab texture, and a place centred over the page that opened them.
#include <windows.h>

void OpenEditorDialog(HWND dlg);
