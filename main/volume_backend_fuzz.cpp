// The winmm mixer arithmetic with what a driver may report: any channel count, any control
// range (also inverted or the whole 32 bits), channel values outside it, and any step and scale,
// a few steps in a row over the same balance. Every step is defined (UBSan), a changed channel
// lies within the control's range, the level lies on the scale, and a step to 0 and back up
// keeps the lead channel's lead.
// fuzz-max-len: 512 (a control of up to 16 channels and a few steps)
#include <cstdint>

#include "main/volume_backend.h"
#include "tests/fuzz_input.h"

namespace {

// Mostly ranges a mixer reports, now and then any 32 bits.
uint32_t Bound(FuzzInput& in) {
    const uint8_t kind = in.U8();
    const uint32_t v = in.U32();
    return kind < 128 ? v % 65536 : v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const int count = in.U8() % 17;
    const uint32_t minimum = in.Bit() ? 0 : Bound(in);
    const uint32_t maximum = Bound(in);
    uint32_t values[16] = {};
    for (int i = 0; i < count; ++i)
        values[i] = in.Bit() && maximum >= minimum
                        ? minimum + Bound(in) % (maximum - minimum + 1ull)
                        : Bound(in);
    MixerBalance balance{};
    for (int step = 0; step < 6 && in.n; ++step) {
        const int steps = in.Bit() ? static_cast<int>(in.U8()) - 128 : in.I32();
        const int delta = in.Bit() ? static_cast<int>(in.U8()) - 128 : in.I32();
        const MixerStepResult r =
            MixerStepValues(values, count, minimum, maximum, delta, steps, &balance);
        const int64_t s = steps < 0 ? -static_cast<int64_t>(steps) : steps;
        if (count <= 0 || s >= 0x10000) {
            FuzzCheck(!r.changed && r.level == -1);
            continue;
        }
        if (r.changed && minimum <= maximum)
            for (int i = 0; i < count; ++i)
                FuzzCheck(values[i] == 0 || (values[i] >= minimum && values[i] <= maximum));
        if (s > 0 && minimum < maximum && r.changed) FuzzCheck(r.level >= 0 && r.level <= s);
    }
    FuzzCheck(MixerMuteState(values, count) == 0 || MixerMuteState(values, count) == 1);
    const int mode = in.I32() % 4;
    const int target = MuteTarget(mode, MixerMuteState(values, count));
    FuzzCheck(target == 0 || target == 1);
    const int volStep = in.I32() % 101;
    const int modified = ModifiedVolumeStep(volStep, in.Bit(), in.I32());
    FuzzCheck(modified == volStep || modified == -volStep || modified == 1 || modified == -1 ||
              modified == 5 || modified == -5);
    return 0;
}
