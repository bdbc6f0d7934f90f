// Feeds arbitrary window facts and property values (any program can set "kl WndHight" and
// "kl WndLay" on any window) to the roll and translucency arithmetic, and checks that what
// comes back stays within the window's limits and the alpha scale.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hook/roll.h"

namespace {

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t U8() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | U8();
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    intptr_t Ptr() { return static_cast<intptr_t>((uint64_t(U32()) << 32) | U32()); }
    bool Bit() { return U8() & 1; }
};

void Check(bool ok) {
    if (!ok) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes b = {data, size};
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
        Check(p.height == f.minTrackY && p.height > 0 && p.keep > p.height);
        Check((p.action == ROLL_PLACEMENT) == f.minimized);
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
    Check(h >= 0);
    if (h && !(maximized && !minimized)) {
        Check(h == stored);
        Check(!lim.known || (h >= lim.minTrackY && h <= lim.maxTrackY));
        Check(lim.workHeight <= 0 || h <= lim.workHeight);
    }

    const uint32_t mainFlag = b.U32();
    const AlphaPlan a = AlphaWheelStep(b.Bit(), b.Ptr(), b.I32(), b.U32(), b.Bit(), mainFlag);
    if (a.action == ALPHA_SET) Check(a.alpha >= kAlphaMin && a.alpha <= kAlphaMax);
    const AlphaPlan t = AlphaToggle(b.Bit(), b.Bit(), mainFlag);
    if (t.action == ALPHA_SET)
        Check(t.alpha == FirstAlpha(mainFlag) && t.alpha >= kAlphaMin && t.alpha <= kAlphaMax);
    return 0;
}
