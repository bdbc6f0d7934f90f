#pragma once
// The checks a hotkey passes when a page or dialog is left with OK: duplicates among the
// hotkey page's fifteen, or of one hotkey against all others, then whether the system lets
// the combination be registered. The questions and the registration test are the caller's;
// the order and the answers' meaning are decided here. Portable: no <windows.h>.
#include <cstdint>

// The user's answer to a "correct it?" question.
enum HotkeyAnswer : int { HotkeyAnswerNo, HotkeyAnswerYes };

struct HotkeyCheckOps {
    void* ctx;
    // String 2, "there are duplicate hotkeys; correct them?"
    HotkeyAnswer (*askDuplicate)(void* ctx);
    // RegisterHotKey with `id`, then UnregisterHotKey at once; whether it registered.
    bool (*canRegister)(void* ctx, int id, uint32_t modifiers, uint32_t vkey);
    // String 3, "a hotkey could not be registered; correct it?", naming the refused `value`.
    HotkeyAnswer (*askRegistration)(void* ctx, uint32_t value);
};

// What the page answers: close (values stored) or stay with the focus on one field.
struct HotkeyCheckResult {
    bool stay;
    int focus; // index of the field to focus when staying
};

// The hotkey page: the first pair (i < j) whose low 12 bits are equal, both values non-zero,
// asks the duplicate question (yes: stay on j; no: skip the rest of the duplicate check); then
// every value with a key byte is test-registered under its index (failure asks; yes: stay on
// it; no: stop testing).
HotkeyCheckResult CheckHotkeyPage(const uint32_t* keys, int count, const HotkeyCheckOps& ops);

// One hotkey against the others (`all` of `count`, `self` its own index there, skipped): a
// value without a key byte passes; an equal non-zero low 16 bits asks the duplicate question
// (yes: stay); then the registration test under `id` (failure asks; yes: stay).
bool CheckOneHotkeyStays(uint32_t value, const uint32_t* all, int count, int self, int id,
                         const HotkeyCheckOps& ops);
