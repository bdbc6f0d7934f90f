/*
 * Turns a requested volume step into new channel values and a level on the caller's scale, and
 * settles what a mute or wheel request means. A step is worked out on the loudest channel; the
 * other channels then follow in proportion. The caller owns the values and the balance record, and
 * has to pass the same record to successive steps on a control, since a drop to 0 stores the
 * proportions there and the next rise uses them up.
 */
#include "main/volume_backend.h"

namespace {

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// value * v / whole rounded down, for a value of at most whole and v of 32 bits: a driver may
// report a range of the whole 32 bits, whose product does not fit 64.
int64_t Share(uint64_t value, uint64_t v, uint64_t whole) {
    // Splitting v keeps the parts small: with value at most whole, the first product is at most v
    // and the second stays below whole squared, which fits 64 bits unsigned.
    return static_cast<int64_t>(v / whole * value + v % whole * value / whole);
}

} // namespace

MixerStepResult MixerStepValues(uint32_t* values, int count, uint32_t minimum, uint32_t maximum,
                                int delta, int steps, MixerBalance* balance) {
    int64_t s = steps < 0 ? -static_cast<int64_t>(steps) : steps;
    if (s >= 0x10000 || count <= 0) return {false, -1};
    // The bounds are widened to signed 64 bits so that a step below 0 or past the top of 32 bits
    // can still be compared and clamped.
    int64_t lo = minimum;
    int64_t hi = maximum;
    int64_t cur = lo;
    for (int i = 0; i < count; ++i)
        if (values[i] > cur) cur = values[i];
    // The first loudest channel above the minimum leads and takes the new level exactly; -1 means
    // that none lies above it.
    int lead = -1;
    for (int i = 0; i < count && lead < 0; ++i)
        if (values[i] > lo && values[i] == cur) lead = i;
    int64_t range = hi - lo;

    int64_t v;
    int64_t margin;
    if (s > 0) {
        v = cur + range * delta / s;
        // A quarter step at either end snaps to the bound, so rounded steps leave no small
        // remainder: 65535 / 100 is 655, and the margin 163.
        margin = (range / s) / 4;
    } else {
        v = cur + delta;
        margin = 0;
    }
    if (v < lo + margin)
        v = lo;
    else if (v > hi - margin)
        v = hi;

    bool changed = v != cur;
    if (changed) {
        if (v == 0) {
            if (count <= kMixerSavedMax) {
                balance->savedMax = static_cast<uint32_t>(cur);
                for (int i = 0; i < count; ++i)
                    balance->saved[i] = values[i];
            }
            for (int i = 0; i < count; ++i)
                values[i] = 0;
        } else {
            for (int i = 0; i < count; ++i) {
                int64_t nv;
                if (i == lead)
                    nv = v;
                else if (cur != 0)
                    nv = Share(values[i], static_cast<uint64_t>(v), static_cast<uint64_t>(cur));
                else if (balance->savedMax != 0 && i < kMixerSavedMax)
                    nv = Share(balance->saved[i], static_cast<uint64_t>(v), balance->savedMax);
                else
                    nv = v;
                values[i] = static_cast<uint32_t>(Clamp(nv, lo, hi));
            }
            balance->savedMax = 0;
        }
    }
    // Measured from the minimum, so a control whose range does not start at 0 reports 0 ... S.
    int64_t level = (s != 0 && range != 0) ? ((range / s) / 2 + v - lo) * s / range : v;
    return {changed, static_cast<int>(level)};
}

int MixerMuteState(const uint32_t* values, int count) {
    uint32_t state = 1;
    for (int i = 0; i < count; ++i)
        state &= values[i];
    return static_cast<int>(state & 1);
}

int MuteTarget(int mode, int current) {
    if (mode == 0 || mode == 1) return mode;
    if (mode == -1) return current ? 0 : 1;
    return current;
}

int ModifiedVolumeStep(int volStep, bool modifier, int delta) {
    int step = volStep;
    if (modifier) {
        int magnitude = (volStep == 1 || volStep == -1) ? 5 : 1;
        step = volStep < 0 ? -magnitude : magnitude;
    }
    return delta < 0 ? -step : step;
}
