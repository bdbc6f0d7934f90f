#include "volume/vol_level.h"

#include <climits>
#include <cstring>

int32_t VolFloatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float VolBitsFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int VolNearest(float level, float scale) {
    if (!(scale > 0.0f)) return 0;
    double s = scale;
    double v = (0.5 / s + static_cast<double>(level)) * s;
    if (v != v) return 0;
    // Saturate: a garbage level must not turn into undefined behaviour.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int VolReportLevel(float level, int steps) {
    return steps > 0 ? VolNearest(level, static_cast<float>(steps)) : VolFloatBits(level);
}

bool VolLevelInRange(float level) {
    return level >= 0.0f && level <= 1.0f;
}

int VolMuteTarget(int mode, int current) {
    if (mode == 0 || mode == 1) return mode;
    if (mode == -1) return current ? 0 : 1;
    return current ? 1 : 0;
}

namespace {

// Remainder that takes the sign of the divisor; equals C's % for the non-negative grid positions
// that levels 0 ... 1 give, and still finds the right neighbour for a stray negative one.
long long FloorMod(long long a, long long b) {
    long long r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

float Clamp01(float level, float fallback) {
    if (level != level) level = fallback;
    if (!(level >= 0.0f)) return 0.0f; // also a NaN fallback
    if (level > 1.0f) return 1.0f;
    return level;
}

} // namespace

VolStepPlan VolPlanStep(float current, int delta, int steps, bool grid) {
    const bool useGrid = grid && steps < 0;
    const float scale =
        useGrid ? static_cast<float>(-static_cast<long long>(steps)) : static_cast<float>(steps);
    VolStepPlan plan{false, current, 0};
    if (delta == 0) {
        plan.result = (steps > 0 || useGrid) ? VolNearest(current, scale) : VolFloatBits(current);
        return plan;
    }
    float next;
    if (steps > 0) {
        next = current + static_cast<float>(delta) / scale;
    } else if (useGrid) {
        long long g = VolNearest(current, scale);
        long long d = delta;
        if (d > 0) {
            g = g - FloorMod(g, d) + d;
        } else {
            long long r = FloorMod(g, -d);
            g = r != 0 ? g - r : g + d;
        }
        next = static_cast<float>(g) / scale;
        // On a grid finer than a float resolves, the rounding may land behind the start: a step
        // never goes against its delta.
        if ((d > 0 && next < current) || (d < 0 && next > current)) next = current;
    } else {
        next = current + VolBitsFloat(delta);
    }
    plan.set = true;
    plan.level = Clamp01(next, current);
    plan.result = steps > 0 ? VolNearest(plan.level, scale) : VolFloatBits(plan.level);
    return plan;
}

bool VolTakeChange(VolNotifyState* state, float level, int mute, VolNotice* out) {
    if (level == state->lastVolume && mute == state->lastMute) return false;
    out->wParam =
        (static_cast<uint32_t>(state->lastMute & 0xFF) << 8) | static_cast<uint32_t>(mute & 0xFF);
    out->lParam = VolReportLevel(level, state->steps);
    state->lastVolume = level;
    state->lastMute = mute;
    return true;
}
