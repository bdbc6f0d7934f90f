// Feeds an arbitrary remapping block (it comes from the settings file, and a copy lives in
// memory every process can write) and an arbitrary run of mouse events, modifier states and
// pointer moves to the remapping decision. Checks that every outcome fits, only real buttons
// are synthesized, a modifier goes up only when nothing holds it, and that releasing
// everything leaves nothing held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hook/remap.h"
#include "tests/fuzz_input.h"

namespace {

// strayHeld: bits of the held buttons that are no buttons, from a state written elsewhere; the
// decision never adds to them.
void CheckOutcome(const RemapOutcome& o, const RemapState& st, uint32_t strayHeld) {
    FuzzCheck(o.count >= 0 && o.count <= kRemapMaxActions);
    for (int i = 0; i < o.count; ++i) {
        const RemapAction& a = o.act[i];
        if (a.op == RA_BUTTON)
            FuzzCheck(a.a == KeyLButton || a.a == KeyRButton || a.a == KeyMButton ||
                      a.a == KeyXButton1 || a.a == KeyXButton2);
        if (a.op == RA_KEY) FuzzCheck(a.a != 0 && a.a <= 0xFF);
    }
    // After the outcome a modifier that went up is held by nobody.
    for (int i = 0; i < o.count; ++i) {
        const RemapAction& a = o.act[i];
        if (a.op != RA_KEY || !a.up) continue;
        for (int m = 0; m < RemapModCount; ++m)
            if (a.scanFrom && a.scanFrom == RemapModifierScanKey(m) && a.a == RemapModifierVKey(m))
                FuzzCheck(st.holders[m] == 0);
    }
    FuzzCheck((st.held & ~kHeldButtonBits & ~strayHeld) == 0);
}

constexpr uint32_t kMessages[] = {MsgLButtonDown, MsgLButtonUp, MsgRButtonDown, MsgRButtonUp,
                                  MsgMButtonDown, MsgMButtonUp, MsgXButtonDown, MsgXButtonUp,
                                  MsgWheel,       MsgHWheel,    MsgMove,        0x0100};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    LLBlock block;
    uint8_t raw[sizeof block];
    for (uint8_t& b : raw)
        b = in.U8();
    memcpy(&block, raw, sizeof block);
    // Small entry counts and real sources are where the interesting paths are; keep many so.
    if (raw[0] & 1) block.SetNum &= 0xF;
    RemapState st;
    memset(&st, 0, sizeof st);
    if (raw[1] & 1)
        for (uint8_t& b : *reinterpret_cast<uint8_t(*)[sizeof st]>(&st))
            b = in.U8();
    const uint32_t stray = st.held & ~kHeldButtonBits;
    RemapMoveState move = {};
    bool msgTarget = false;
    while (in.n) {
        const uint8_t op = in.U8();
        const uint32_t message = kMessages[op % (sizeof kMessages / sizeof kMessages[0])];
        uint32_t mouseData = in.U32();
        if (op & 0x80) mouseData &= 0x00030000; // the X buttons' numbers
        const uint32_t mods = (static_cast<uint32_t>(in.U8()) << 8) & kTrigModifiers;
        const int32_t x = static_cast<int32_t>(in.U32()), y = static_cast<int32_t>(in.U32());
        RemapInput ev = RemapClassify(message, mouseData);
        if (ev.kind == REV_MOVE) {
            RemapWheelEvents w;
            RemapMoveToWheel(block, &move, (op & 0x40) != 0, x, y, &w);
            FuzzCheck(w.count >= 0 && w.count <= 2);
            continue;
        }
        RemapFacts f = {message, mods, x, y, msgTarget};
        RemapOutcome o;
        RemapEvent(block, &st, ev, f, (op & 0x20) != 0, &o);
        CheckOutcome(o, st, stray);
        for (int i = 0; i < o.count; ++i)
            if (o.act[i].op == RA_MSG) msgTarget = !o.act[i].forget;
    }
    RemapOutcome o;
    RemapReleaseAll(&st, true, msgTarget, &o);
    CheckOutcome(o, st, stray);
    FuzzCheck(st.active == 0 && st.msgPending == 0);
    for (int m = 0; m < RemapModCount; ++m)
        FuzzCheck(st.holders[m] == 0);
    return 0;
}
