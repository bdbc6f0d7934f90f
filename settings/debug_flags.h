#pragma once
// The debug settings dialog's boxes and the "DebugFlag" bits they carry. The word is rebuilt
// from the boxes on OK, so bits without a box are cleared. Portable: no <windows.h>.
#include <cstdint>

struct DebugBox {
    int ctrl;
    uint32_t bit;
    bool disabled; // a hook type that cannot be blocked
};
// One box per hook type (bit i: hook type i - 1) and the five options.
constexpr int kDebugBoxCount = 21;
extern const DebugBox kDebugBoxes[kDebugBoxCount];
enum : int { IdcDebugHotkey = 1206 };
// The word from the checked boxes (`checked` answers for a control id).
uint32_t DebugFlagOnOk(bool (*checked)(void* ctx, int ctrl), void* ctx);
