// Feeds arbitrary wheel messages (delta and key word as other processes post them), option
// words, bar positions and times to the conversion arithmetic, and checks that the plans stay
// within their bounds and the ramp state follows them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hook/wheel_convert.h"
#include "hook/wheel_flags.h"
#include "tests/fuzz_input.h"

namespace {

// A plan may carry one of these six codes; a thumb or end-of-scroll code would fail the check on
// plan.code.
bool ScrollCode(uint32_t c) {
    return c == SbLineUp || c == SbLineDown || c == SbPageUp || c == SbPageDown || c == SbTop ||
           c == SbBottom;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    WheelPreciseState st = WheelPreciseInit;
    // The ramp starts from arbitrary numbers, so lastCount may lie far outside 1 to 14; the checks
    // after a send show that the decision brings it back into that range whatever it found.
    st.lastCount = in.U32();
    st.lastTime = in.U32();
    st.lastCode = in.U32();
    // A few turns in a row, so that the ramp sees its own state.
    for (int turn = 0; turn < 4 && in.n; ++turn) {
        const uint32_t global = in.U32();
        uint32_t wheel = in.Bit() ? global : in.U32();
        uint32_t keyWord = in.U32() & 0xFFFF;
        wheel = WheelApplyScrollLock(wheel, global, in.Bit(), in.Bit(), &keyWord);
        const uint32_t wparam = in.U32();
        const uint32_t keys = wparam & 0xFFFF;
        // The upper half of wparam is a signed 16-bit number: 0xFF88 has to become -120 and not
        // 65416.
        const int32_t delta = static_cast<int16_t>(wparam >> 16);
        const uint32_t time = in.U32();

        const uint32_t kind = WheelScrollKindForKeys(wheel, keys);
        FuzzCheck(kind == 0 || kind == MsgVScroll || kind == MsgHScroll);

        WheelScrollFacts sf = {};
        sf.wheel = wheel;
        sf.globalWheel = global;
        sf.keys = keys;
        // The 32-bit variant goes beyond what a message can hold, which is where the limit on
        // notches matters.
        sf.delta = in.Bit() ? delta : static_cast<int32_t>(in.U32());
        sf.kind = in.Bit() ? MsgVScroll : MsgHScroll;
        sf.overBar = in.Bit() ? 0 : (in.Bit() ? DirVert : DirHorz);
        sf.targetIsSelf = in.Bit();
        sf.removing = in.Bit();
        sf.targetEnabled = in.Bit();
        sf.time = time;
        // Two targets, so that the rest of a notch is kept and dropped.
        sf.target = reinterpret_cast<WheelNotchTarget>(static_cast<uintptr_t>(1 + in.Bit()));
        WheelPreciseState before = st;
        WheelScrollPlan plan;
        WheelConvertVerdict v = WheelScrollDecide(&sf, &st, &plan);
        if (v == WCV_NEED_BAR) {
            // The same facts go in again once the bar is read, so a ramp that had already moved
            // here would count one message twice.
            FuzzCheck(st.lastCount == before.lastCount && st.lastTime == before.lastTime);
            sf.barKnown = true;
            sf.barRead = in.Bit();
            sf.barPos = static_cast<int32_t>(in.U32());
            sf.barMin = static_cast<int32_t>(in.U32());
            v = WheelScrollDecide(&sf, &st, &plan);
        }
        // WCV_NEED_BAR is not accepted at this point: with barKnown set the second call has to
        // settle the message, even when barRead is false.
        FuzzCheck(v == WCV_LEAVE || v == WCV_NULL || v == WCV_SEND);
        if (v == WCV_SEND) {
            FuzzCheck(ScrollCode(plan.code));
            // One notch gives at most 14 steps, since a count of 15 stands for a page; several
            // notches in one delta multiply that, up to WheelMaxNotches.
            FuzzCheck(plan.repeat >= 1 && plan.repeat <= 14 * WheelMaxNotches);
            FuzzCheck(st.lastCount >= 1 && st.lastCount <= 14 && st.lastCode == plan.code &&
                      st.lastTime == time);
        } else {
            FuzzCheck(plan.repeat == 0);
            // notch.rest is left out of this comparison because part of a notch may be stored
            // although nothing is sent.
            FuzzCheck(st.lastCount == before.lastCount && st.lastTime == before.lastTime &&
                      st.lastCode == before.lastCode);
        }

        WheelKeyFacts kf = {};
        kf.wheel = wheel;
        kf.globalWheel = global;
        kf.keys = keys;
        kf.delta = delta;
        kf.vertical = in.Bit();
        kf.overBar = sf.overBar;
        kf.removing = in.Bit();
        kf.time = time;
        kf.target = sf.target;
        before = st;
        WheelKeyPlan kp;
        v = WheelKeyDecide(&kf, &st, &kp);
        FuzzCheck(v == WCV_NULL || v == WCV_SEND);
        if (v == WCV_SEND) {
            // The range check relies on Windows numbering the paging, End, Home and arrow keys
            // without a gap from VkPrior to VkDown.
            FuzzCheck(kp.vk >= VkPrior && kp.vk <= VkDown);
            FuzzCheck(kp.repeat >= 1 && kp.repeat <= 14 * WheelMaxNotches);
            FuzzCheck(st.lastCount >= 1 && st.lastCount <= 14 && st.lastCode == kp.vk);
        } else if (!kf.removing) {
            FuzzCheck(st.lastCount == before.lastCount && st.lastTime == before.lastTime);
        }
        // Whole notches are taken out of the sum, so what remains is strictly smaller than one
        // notch in either direction.
        FuzzCheck(st.notch.rest > -WheelNotch && st.notch.rest < WheelNotch);

        KRect rc = {static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()),
                    static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32())};
        uint32_t over = 0;
        const uint32_t dir = WheelKeyDirection(
            wheel, keys, &rc, static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()),
            static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()), &over);
        FuzzCheck(dir == 0 || dir == DirVert || dir == DirHorz);
        FuzzCheck(over == 0 || over == DirVert || over == DirHorz);
        const KRect bar = {static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()),
                           static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32())};
        const bool held = in.Bit();
        // The answer is not looked at; the call runs the edge arithmetic on extreme and inverted
        // rectangles, where an overflow would show in a sanitizer build.
        WheelBarNearTake(&bar, in.Bit(), &rc, in.Bit() ? DirVert : DirHorz,
                         static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()),
                         static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()),
                         held ? &rc : nullptr);
        WheelCacheNear(static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()),
                       static_cast<int32_t>(in.U32()), static_cast<int32_t>(in.U32()));
    }
    // Whatever is left is a style and the class name of some other program's window.
    const uint32_t style = in.U8();
    WChar cls[32];
    int len = 0;
    // The name gets no terminator, so the callees have to go by len, which may be 0 or the full
    // 32.
    while (in.n && len < 32)
        cls[len++] = static_cast<WChar>(in.U8());
    const uint32_t d1 = WheelScrollBarCtlDir(cls, len, style, 0);
    const uint32_t d2 = WheelNuiScrollBarDir(cls, len, style, DirVert);
    FuzzCheck(d1 == 0 || d1 == DirVert || d1 == DirHorz);
    FuzzCheck(d2 == 0 || d2 == DirVert);
    // Either bit of 0x18 marks a size box or size grip, which has no scroll direction, so it has
    // to win over a matching class name.
    FuzzCheck(!(style & 0x18) || (d1 == 0 && d2 == 0));
    return 0;
}
