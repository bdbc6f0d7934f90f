/*
 * Turns plain facts about a window into a small plan that the caller carries out; nothing here
 * touches a window or keeps state between calls. RollDecide picks the height to store and the
 * height to shrink to, and UnrollHeight judges the stored height when it comes back. The wheel
 * step and the toggle both start a translucent window at FirstAlpha.
 */
#include "hook/roll.h"

#include "common/config.h"
#include "hook/wheel_flags.h"

RollPlan RollDecide(const RollFacts& f) {
    RollPlan p = {ROLL_NONE, 0, 0};
    const int32_t m = f.minTrackY;
    if (m <= 0) return p;
    // A minimized window's rectangle is its icon; what comes back on restore is its placement.
    const int64_t height = f.minimized ? f.normalHeight : int64_t(f.bottom) - f.top;
    // With a minimum of 30 a height of 60 passes and 59 does not (59 / 2 is 29). A window already
    // at its minimum height stops here too, so a second roll cannot replace the height to restore.
    if (height / 2 < m) return p;
    if (f.hasPoint && int64_t(f.pointY) - f.top > f.cyMin) return p; // not on the caption strip
    const int32_t keep =
        (f.minimized || f.maximized) ? f.normalHeight : static_cast<int32_t>(height);
    // For a maximized window the test above saw the maximized rectangle, so its normal height
    // needs this check of its own.
    if (keep <= m) return p;
    p.action = f.minimized ? ROLL_PLACEMENT : ROLL_MOVE;
    p.keep = keep;
    p.height = m;
    return p;
}

int32_t UnrollHeight(intptr_t stored, bool minimized, bool maximized, int32_t cyMaximized,
                     const RollLimits& limits) {
    if (stored <= 0) return 0;
    if (maximized && !minimized) return cyMaximized > 0 ? cyMaximized : 0;
    // Must come before the cast, which would cut a larger value down to an unrelated height.
    if (stored > INT32_MAX) return 0;
    const int32_t h = static_cast<int32_t>(stored);
    if (limits.known && (h < limits.minTrackY || h > limits.maxTrackY)) return 0;
    if (limits.workHeight > 0 && h > limits.workHeight) return 0;
    return h;
}

uint32_t FirstAlpha(uint32_t mainFlag) {
    // The mask wraps large fields: 11 gives 275, then 19, which the lower bound lifts to 25.
    uint32_t a = (kAlphaStep * FlagField(mainFlag, InitialAlpha)) & 0xFF;
    if (a < kAlphaMin) return kAlphaMin;
    return a > kAlphaMax ? kAlphaMax : a;
}

AlphaPlan AlphaWheelStep(bool hasProp, intptr_t stored, int32_t delta, uint32_t keys, bool layered,
                         uint32_t mainFlag) {
    if (hasProp) {
        if (!(keys & MkShift) && delta != 0) {
            // The stored alpha is outside input: anything off the scale counts as its end.
            int64_t a = stored < 0 ? 0 : (stored > 255 ? 255 : stored);
            // From 225 a step up gives 250, past the maximum, so the window turns opaque; from 25
            // a step down gives 0, which becomes 25 again.
            a += delta <= 0 ? -int64_t(kAlphaStep) : int64_t(kAlphaStep);
            if (a <= kAlphaMax)
                return {ALPHA_SET, a < kAlphaMin ? kAlphaMin : static_cast<uint32_t>(a)};
        }
        return {ALPHA_CLEAR, 0};
    }
    if (delta <= 0 && !(keys & (MkShift | MkControl)) && !layered)
        return {ALPHA_SET, FirstAlpha(mainFlag)};
    return {ALPHA_KEEP, 0};
}

AlphaPlan AlphaToggle(bool hasProp, bool layered, uint32_t mainFlag) {
    if (hasProp) return {ALPHA_CLEAR, 0};
    if (layered) return {ALPHA_KEEP, 0};
    return {ALPHA_SET, FirstAlpha(mainFlag)};
}
