/*
 * Ties each debug box to one bit in a single table and combines the checked boxes into the flag
 * word; the dialog sets its boxes from the same table, so loading and saving agree.
 */
#include "settings/debug_flags.h"

#include "common/config.h"

namespace {

// Bit t + 1 blocks hook type t: WH_MSGFILTER (-1) is bit 0, WH_MOUSE_LL (14) bit 15.
constexpr DebugBox HookBox(int type) {
    // Type 3 gives control 1187 and bit 1 << 4 = 0x10; type -1 gives 1183 and a shift of 0.
    return {1184 + type, 1u << (type + 1),
            type == 8 /* WH_HARDWARE */ || type == 11 /* WH_FOREGROUNDIDLE */ ||
                type == 13 /* WH_KEYBOARD_LL */ || type == 14 /* WH_MOUSE_LL */};
}

} // namespace

const DebugBox kDebugBoxes[kDebugBoxCount] = {
    HookBox(-1),
    HookBox(0),
    HookBox(1),
    HookBox(2),
    HookBox(3),
    HookBox(4),
    HookBox(5),
    HookBox(6),
    HookBox(7),
    HookBox(8),
    HookBox(9),
    HookBox(10),
    HookBox(11),
    HookBox(12),
    HookBox(13),
    HookBox(14),
    {1180, DebugHookAtStart, false},
    {1179, DebugHookForeOnly, false},
    {1181, ReportGetMsg, false},
    {1182, ReportMouse, false},
    {1199, ReportLLMouse, false},
};

uint32_t DebugFlagOnOk(bool (*checked)(void* ctx, int ctrl), void* ctx) {
    uint32_t word = 0;
    for (const DebugBox& b : kDebugBoxes)
        if (checked(ctx, b.ctrl)) word |= b.bit;
    return word;
}
