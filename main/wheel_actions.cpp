/*
 * Decides what a wheel turn or middle click does from plain values, without calling the system. A
 * caller first asks WheelReportNeeds which facts are worth fetching, then hands them to
 * WheelVolumeNotches; a turn that the volume does not claim can go on to the frame hit test and
 * the alpha steps. Nothing is remembered here between calls: the partial notch lives in the
 * caller's rest.
 */
#include "main/wheel_actions.h"

#include "common/config.h"
#include "main/volume_backend.h"

int WheelVolumeStep(const WheelVolumeFacts& f) {
    bool shift = (f.keys & kKeyShift) != 0;
    bool ctrl = (f.keys & kKeyCtrl) != 0;
    // Tested before the area, so the desktop wins when both match. Shift is already spent as the
    // trigger here, so Ctrl alone modifies the step; for the areas below either key does.
    if ((f.mainFlag & DesktopVolume) && shift && f.overDesktop)
        return ModifiedVolumeStep(f.volStep, ctrl, f.delta);
    bool hit = false;
    switch (FlagField(f.mainFlag, VolumeArea)) {
    case VolumeAreaTaskbar:
        hit = f.overTaskbar;
        break;
    case VolumeAreaTray:
        hit = f.inTrayArea;
        break;
    case VolumeAreaIcon:
        hit = f.nearIcon && f.inTaskbar;
        break;
    default:
        break;
    }
    return hit ? ModifiedVolumeStep(f.volStep, shift || ctrl, f.delta) : 0;
}

WheelVolumeTurn WheelVolumeNotches(WheelNotchRest* rest, const WheelVolumeFacts& f, uint32_t time,
                                   uint32_t globalWheel) {
    const int step = WheelVolumeStep(f);
    if (step == 0) return {false, 0};
    const uint32_t notches =
        WheelTakeNotches(rest, nullptr, kNotchVolume, f.delta, time, globalWheel);
    // The direction is already in step, and the count is unsigned; the cast keeps the product
    // signed, so one notch at step -5 gives -5.
    return {true, step * static_cast<int>(notches)};
}

uint32_t WheelReportNeeds(const WheelNeedFacts& f) {
    const bool shift = (f.keys & kKeyShift) != 0;
    uint32_t need = 0;
    if (f.volumeReady) {
        need |= kWheelNeedCursor;
        if ((f.mainFlag & DesktopVolume) && shift) need |= kWheelNeedPlace;
        switch (FlagField(f.mainFlag, VolumeArea)) {
        case VolumeAreaTray:
        case VolumeAreaTaskbar:
            need |= kWheelNeedPlace;
            break;
        default:
            break;
        }
    }
    if (f.windowTaken || f.notchPending || (f.mainFlag & (WheelRaise | WheelTempAlpha)) ||
        (shift && f.alphaReadable))
        need |= kWheelNeedCursor | kWheelNeedPlace | kWheelNeedFrame;
    return need;
}

bool IsWheelFrameHit(int hitTest) {
    return hitTest == 2 || hitTest == 3 || (hitTest >= 8 && hitTest <= 18) || hitTest == 20;
}

NcMiddleAction NcMiddleActionOf(int hitTest) {
    switch (hitTest) {
    case 2:
        return NcEndAlpha;
    case 3:
        return NcClickThrough;
    case 8:
        return NcRaiseOrSink;
    case 9:
        return NcSinkOne;
    case 20:
        return NcTopmost;
    default:
        return hitTest >= 10 && hitTest <= 18 ? NcEndAlpha : NcNothing;
    }
}

bool IsSameClickPoint(int downX, int downY, int upX, int upY) {
    int dx = downX > upX ? downX - upX : upX - downX;
    int dy = downY > upY ? downY - upY : upY - downY;
    return dx <= 2 && dy <= 2;
}

int InitialAlphaOf(uint32_t mainFlag) {
    return static_cast<int>((25 * FlagField(mainFlag, InitialAlpha)) & 0xFF);
}

int SteppedAlpha(int now, bool forward) {
    // From 210 the distance to the top is 15, less than one step, so the result is 225 and not
    // 235.
    if (forward) return kAlphaMax - now <= kAlphaStep ? kAlphaMax : now + kAlphaStep;
    // Kept within the range also from a foreign alpha that is no multiple of the step.
    return now - kAlphaStep <= kAlphaMin ? kAlphaMin : now - kAlphaStep;
}

bool MayClickThrough(uint32_t exStyle, bool isWheelWnd) {
    uint32_t refused =
        isWheelWnd ? (kExTopmost | kExTransparent) : (kExTopmost | kExTransparent | kExLayered);
    return (exStyle & refused) == 0;
}

bool WheelEffectEnds(const LeaveFacts& f) {
    if (f.prevForeSet && f.foreChanged) return true;
    if (!f.insideWheelWnd) return true;
    // Without prevForeIsOther, a previous foreground window that is the taken window itself would
    // contain the cursor too and end the effect at once.
    return f.prevForeIsOther && f.insidePrevFore;
}
