/*
 * Decides whether hotkeys may be stored or the user must go back and correct them, comparing
 * values first and trying registration second, with the questions and the registration test going
 * through the caller's callbacks and a yes ending the check at once.
 */
#include "settings/hotkey_check.h"

#include "common/config.h"

namespace {

bool Register(const HotkeyCheckOps& ops, int id, uint32_t v) {
    return ops.canRegister(ops.ctx, id, FlagField(v, HotkeyMods), FlagField(v, HotkeyVKey));
}

} // namespace

HotkeyCheckResult CheckHotkeyPage(const uint32_t* keys, int count, const HotkeyCheckOps& ops) {
    bool duplicateAsked = false;
    for (int i = 0; i < count && !duplicateAsked; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (!keys[i] || !keys[j] || (keys[i] & HotkeyIdentity) != (keys[j] & HotkeyIdentity))
                continue;
            if (ops.askDuplicate(ops.ctx) == HotkeyAnswerYes) return {true, j};
            // Ends the outer loop too, so after a no further equal pairs raise no question.
            duplicateAsked = true;
            break;
        }
    }
    for (int j = 0; j < count; ++j) {
        if (!(keys[j] & HotkeyVKey) || Register(ops, j, keys[j])) continue;
        if (ops.askRegistration(ops.ctx, keys[j]) == HotkeyAnswerYes) return {true, j};
        break;
    }
    return {false, 0};
}

bool CheckOneHotkeyStays(uint32_t value, const uint32_t* all, int count, int self, int id,
                         const HotkeyCheckOps& ops) {
    if (!(value & HotkeyVKey)) return false;
    for (int i = 0; i < count; ++i) {
        // Bits 16 and up stay out of the comparison: 0x00200170 and 0x0170 count as equal.
        if (i == self || !(all[i] & 0xFFFF) || (all[i] & 0xFFFF) != (value & 0xFFFF)) continue;
        if (ops.askDuplicate(ops.ctx) == HotkeyAnswerYes) return true;
        break;
    }
    if (Register(ops, id, value)) return false;
    return ops.askRegistration(ops.ctx, value) == HotkeyAnswerYes;
}
