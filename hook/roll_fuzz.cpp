// Feeds arbitrary window facts and property values (any program can set "kl WndHight" and
// "kl WndLay" on any window) to the roll and translucency arithmetic, and checks that what
// comes back stays within the window's limits and the alpha scale.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hook/roll.h"
#include "tests/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput b = {data, size};
    RollFacts f;
    f.minTrackY = b.I32();
    f.top = b.I32();
    f.bottom = b.I32();
    f.hasPoint = b.Bit();
    f.pointY = b.I32();
    f.cyMin = b.I32();
    f.minimized = b.Bit();
    f.maximized = b.Bit();
    f.normalHeight = b.I32();
    const RollPlan p = RollDecide(f);
    if (p.action != ROLL_NONE) {
        FuzzCheck(p.height == f.minTrackY && p.height > 0 && p.keep > p.height);
        FuzzCheck((p.action == ROLL_PLACEMENT) == f.minimized);
    }

    RollLimits lim;
    lim.known = b.Bit();
    lim.minTrackY = b.I32();
    lim.maxTrackY = b.I32();
    lim.workHeight = b.I32();
    const intptr_t stored = b.Ptr();
    const bool minimized = b.Bit(), maximized = b.Bit();
    const int32_t cyMax = b.I32();
    const int32_t h = UnrollHeight(stored, minimized, maximized, cyMax, lim);
    FuzzCheck(h >= 0);
    if (h && !(maximized && !minimized)) {
        FuzzCheck(h == stored);
        FuzzCheck(!lim.known || (h >= lim.minTrackY && h <= lim.maxTrackY));
        FuzzCheck(lim.workHeight <= 0 || h <= lim.workHeight);
    }

    const uint32_t mainFlag = b.U32();
    const AlphaPlan a = AlphaWheelStep(b.Bit(), b.Ptr(), b.I32(), b.U32(), b.Bit(), mainFlag);
    if (a.action == ALPHA_SET) FuzzCheck(a.alpha >= kAlphaMin && a.alpha <= kAlphaMax);
    const AlphaPlan t = AlphaToggle(b.Bit(), b.Bit(), mainFlag);
    if (t.action == ALPHA_SET)
        FuzzCheck(t.alpha == FirstAlpha(mainFlag) && t.alpha >= kAlphaMin && t.alpha <= kAlphaMax);
    return 0;
}
