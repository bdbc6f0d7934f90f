#pragma once
// The wheel rule editor (dialog 109) and the window rule editor (dialog 124): one rule's match
// criteria, taken from a live window with the picker or typed, and its value bits.
#include <windows.h>

#include "settings/rule_list.h"
#include "settings/window_picker_win.h"

struct RuleEditorArgs {
    RuleKind kind;
    RuleItem* item;     // edited in place on OK
    WndPathQuery query; // null: the program file is not filled in by the picker
};
// Modal; IDOK when the rule was changed, IDCANCEL otherwise.
INT_PTR RunRuleEditor(HWND owner, RuleEditorArgs* args);
