// The volume DLL's level arithmetic with arbitrary float bits (NaN, infinities, denormals, the
// levels another program or a driver reports) and arbitrary scales and mixer ranges: every
// answer is defined (UBSan), a level that is set lies within 0 ... 1, a step goes the way of its
// delta, a grid step lands on its grid, and a repeated change is not posted twice.
// fuzz-max-len: 64
#include <cmath>
#include <cstdint>

#include "tests/fuzz_input.h"
#include "volume/vol_level.h"

namespace {

// Mostly levels near the scale, now and then any bits at all.
float Level(FuzzInput& in) {
    const uint8_t kind = in.U8();
    const uint32_t bits = in.U32();
    if (kind < 128) return static_cast<float>(bits % 1001) / 1000.0f;
    return VolBitsFloat(static_cast<int32_t>(bits));
}

int Steps(FuzzInput& in) {
    const uint8_t kind = in.U8();
    const int32_t v = in.I32();
    if (kind < 160) return v % 201; // the scales callers use: ±100, ±255 and so on
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const float current = Level(in);
    const float other = Level(in);
    const int steps = Steps(in);
    const int delta = in.Bit() ? in.I32() % 300 : in.I32();
    const bool grid = in.Bit();

    FuzzCheck(VolFloatBits(VolBitsFloat(VolFloatBits(current))) == VolFloatBits(current));

    const float scale = static_cast<float>(steps);
    const int near = VolNearest(current, scale);
    if (!(scale > 0.0f) || std::isnan(current)) FuzzCheck(near == 0);
    if (scale > 0.0f && scale < 1e7f && VolLevelInRange(current)) {
        FuzzCheck(near >= 0 && near <= static_cast<int>(scale + 0.5f));
        if (VolLevelInRange(other) && other >= current)
            FuzzCheck(VolNearest(other, scale) >= near); // a louder level is never lower
    }
    FuzzCheck(VolReportLevel(current, steps) == (steps > 0 ? near : VolFloatBits(current)));
    FuzzCheck(VolLevelInRange(current) == (current >= 0.0f && current <= 1.0f));

    const int mode = in.I32() % 4;
    const int mute = in.I32();
    const int target = VolMuteTarget(mode, mute);
    FuzzCheck(target == 0 || target == 1);
    if (mode == 0 || mode == 1) FuzzCheck(target == mode);

    const VolStepPlan plan = VolPlanStep(current, delta, steps, grid);
    if (delta == 0) {
        FuzzCheck(!plan.set);
    } else {
        FuzzCheck(plan.set && VolLevelInRange(plan.level));
        const bool useGrid = grid && steps < 0;
        FuzzCheck(plan.result == (steps > 0 ? VolNearest(plan.level, static_cast<float>(steps))
                                            : VolFloatBits(plan.level)));
        // From a level within range a step never goes against its delta (float bits as delta:
        // against the sign of that float).
        const float way = (steps > 0 || useGrid) ? static_cast<float>(delta) : VolBitsFloat(delta);
        if (VolLevelInRange(current) && way > 0) FuzzCheck(plan.level >= current);
        if (VolLevelInRange(current) && way < 0) FuzzCheck(plan.level <= current);
        if (useGrid && steps > -100000 && delta > -100000 && delta < 100000 &&
            VolLevelInRange(current)) {
            // The new position is a multiple of the delta, or an end of the scale.
            const long long positions = -static_cast<long long>(steps);
            const long long g = std::llround(static_cast<double>(plan.level) * positions);
            const long long d = delta < 0 ? -static_cast<long long>(delta) : delta;
            FuzzCheck(g % d == 0 || g == 0 || g == positions);
        }
    }

    VolNotifyState state{-1.0f, in.I32() % 3 - 1, steps};
    VolNotice notice{};
    const int newMute = in.I32() % 3 - 1;
    const bool posted = VolTakeChange(&state, current, newMute, &notice);
    if (posted) {
        FuzzCheck(notice.lParam == VolReportLevel(current, steps));
        FuzzCheck((notice.wParam & 0xFF) == (static_cast<uint32_t>(newMute) & 0xFF));
    }
    // The same state again is news only for a level that equals nothing (NaN).
    VolNotice again{};
    FuzzCheck(VolTakeChange(&state, current, newMute, &again) == std::isnan(current));
    return 0;
}
